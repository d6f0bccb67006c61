#include "konsola.h"

#ifdef _WIN32

#include <cstdio>

// The C library's text mode turns each line end into CR LF, as a Windows
// console expects; the flush sends the piece on in one write.
std::streamsize Konsola::xsputn(const char* tekst, std::streamsize dlugosc)
{
    const std::size_t zapisane = std::fwrite(tekst, 1, static_cast<std::size_t>(dlugosc), stdout);
    std::fflush(stdout);
    return static_cast<std::streamsize>(zapisane);
}

#else

#include <cerrno>
#include <cstddef>

#include <unistd.h>

// One write call per piece. Only an interrupted or partial write, which a
// terminal or a pipe may give, makes another; any other failure drops the rest.
std::streamsize Konsola::xsputn(const char* tekst, std::streamsize dlugosc)
{
    std::size_t zostalo = static_cast<std::size_t>(dlugosc);
    while (zostalo > 0) {
        const ssize_t n = write(STDOUT_FILENO, tekst, zostalo);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        tekst += n;
        zostalo -= static_cast<std::size_t>(n);
    }
    return dlugosc - static_cast<std::streamsize>(zostalo);
}

#endif

Konsola::int_type Konsola::overflow(int_type znak)
{
    if (traits_type::eq_int_type(znak, traits_type::eof()))
        return traits_type::not_eof(znak);
    const char c = traits_type::to_char_type(znak);
    return xsputn(&c, 1) == 1 ? znak : traits_type::eof();
}

// Nothing is ever held back.
int Konsola::sync() { return 0; }
