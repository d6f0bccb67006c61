#include "konsola.h"

#ifdef _WIN32

#include <cstdio>

// The C library's text mode turns each line end into CR LF, as a Windows
// console expects; the flush sends the text on in one write.
void naKonsole(const char* tekst, std::size_t dlugosc)
{
    std::fwrite(tekst, 1, dlugosc, stdout);
    std::fflush(stdout);
}

#else

#include <cerrno>

#include <unistd.h>

// Only an interrupted or a partial write, which a terminal or a pipe may give,
// makes another call; any other failure drops the rest.
void naKonsole(const char* tekst, std::size_t dlugosc)
{
    while (dlugosc > 0) {
        const ssize_t n = write(STDOUT_FILENO, tekst, dlugosc);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        tekst += n;
        dlugosc -= static_cast<std::size_t>(n);
    }
}

#endif
