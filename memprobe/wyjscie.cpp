#include "wyjscie.h"

#ifdef _WIN32

#include <cstdio>

// The C library's text mode turns each line end into CR LF, as a Windows
// console expects; the flush sends the text on in one write.
void wypisz(const char* tekst)
{
    std::fputs(tekst, stdout);
    std::fflush(stdout);
}

#else

#include <cerrno>
#include <cstddef>
#include <cstring>

#include <poll.h>
#include <unistd.h>

Zapis wyslij(const char*& tekst, std::size_t& dlugosc)
{
    const ssize_t n = write(STDOUT_FILENO, tekst, dlugosc);
    if (n > 0) {
        tekst += n;
        dlugosc -= static_cast<std::size_t>(n);
        return Zapis::wyslano;
    }
    if (n < 0 && errno == EINTR)
        return Zapis::wyslano;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return Zapis::nieTeraz;
    return Zapis::blad;
}

// An interrupted or a partial write makes another call, and so does one that
// found the output unable to take anything yet, once it can. The output's
// flags, which every process sharing it sees, are left as they are.
void wypisz(const char* tekst)
{
    std::size_t dlugosc = std::strlen(tekst);
    while (dlugosc > 0) {
        const Zapis z = wyslij(tekst, dlugosc);
        if (z == Zapis::blad)
            return;
        pollfd p{STDOUT_FILENO, POLLOUT, 0};
        if (z == Zapis::nieTeraz && poll(&p, 1, -1) < 0 && errno != EINTR)
            return;
    }
}

#endif
