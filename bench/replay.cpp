// Writes the pieces of a file to standard output, one write call per piece:
// the least that a program which must send each piece at once can spend on
// the same output. The pieces are separated by NUL bytes, which are not
// written. The file is read in blocks, so that memory stays as small as that
// of the program measured against it.
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

bool zapisz(const char* dane, std::size_t dlugosc)
{
    while (dlugosc > 0) {
        const ssize_t n = write(STDOUT_FILENO, dane, dlugosc);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        dane += n;
        dlugosc -= static_cast<std::size_t>(n);
    }
    return true;
}

// Reads into bufor after the zajete bytes it holds; the count read, 0 at the
// end, -1 on an error.
ssize_t doczytaj(int plik, char* bufor, std::size_t zajete, std::size_t rozmiar)
{
    ssize_t n;
    do
        n = read(plik, bufor + zajete, rozmiar - zajete);
    while (n < 0 && errno == EINTR);
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: replay FILE\n", stderr);
        return 2;
    }
    const int plik = open(argv[1], O_RDONLY | O_CLOEXEC);
    if (plik < 0) {
        std::fprintf(stderr, "replay: cannot open %s\n", argv[1]);
        return 1;
    }
    static char bufor[1 << 16];
    std::size_t zajete = 0;
    for (;;) {
        const ssize_t n = doczytaj(plik, bufor, zajete, sizeof bufor);
        if (n < 0)
            return 1;
        zajete += static_cast<std::size_t>(n);
        // Every whole piece, then the start of the next moves to the front.
        std::size_t poczatek = 0;
        while (const void* nul = std::memchr(bufor + poczatek, '\0', zajete - poczatek)) {
            const std::size_t koniec = static_cast<std::size_t>(static_cast<const char*>(nul) - bufor);
            if (!zapisz(bufor + poczatek, koniec - poczatek))
                return 1;
            poczatek = koniec + 1;
        }
        // A piece longer than the buffer goes in parts; the last needs no NUL.
        if (n == 0 || (poczatek == 0 && zajete == sizeof bufor)) {
            if (!zapisz(bufor + poczatek, zajete - poczatek))
                return 1;
            poczatek = zajete;
            if (n == 0)
                return 0;
        }
        std::memmove(bufor, bufor + poczatek, zajete - poczatek);
        zajete -= poczatek;
    }
}
