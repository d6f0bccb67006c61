// Writes a file to standard output one line at a time, one write call per
// line: the least a program that flushes every line end can cost.
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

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

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: replay FILE\n", stderr);
        return 2;
    }
    std::ifstream plik(argv[1], std::ios::binary);
    if (!plik) {
        std::fprintf(stderr, "replay: cannot open %s\n", argv[1]);
        return 1;
    }
    std::ostringstream calosc;
    calosc << plik.rdbuf();
    const std::string tekst = calosc.str();
    std::size_t poczatek = 0;
    while (poczatek < tekst.size()) {
        std::size_t koniec = tekst.find('\n', poczatek);
        koniec = koniec == std::string::npos ? tekst.size() : koniec + 1;
        if (!zapisz(tekst.data() + poczatek, koniec - poczatek))
            return 1;
        poczatek = koniec;
    }
    return 0;
}
