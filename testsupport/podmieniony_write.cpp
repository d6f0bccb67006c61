/*
 * Defines write itself, so calls on standard output reach odpowiedz, which records them and plays
 * back the answers przygotuj stored, in static state that lasts until the next przygotuj.
 */
#include "podmieniony_write.h"

#include <cerrno>

#include <sys/syscall.h>
#include <unistd.h>

std::vector<std::string> PodmienionyWrite::wywolania;
std::vector<PodmienionyWrite::Odpowiedz> PodmienionyWrite::odpowiedzi;

extern "C" ssize_t write(int plik, const void* dane, std::size_t dlugosc)
{
    // The raw system call is used because calling write here would only enter this function again.
    if (plik != STDOUT_FILENO)
        return syscall(SYS_write, plik, dane, dlugosc);
    return PodmienionyWrite::odpowiedz(dane, dlugosc);
}

void PodmienionyWrite::przygotuj(const Przypadek& przypadek)
{
    odpowiedzi = przypadek.odpowiedzi;
    wywolania.clear();
}

ssize_t PodmienionyWrite::odpowiedz(const void* dane, std::size_t dlugosc)
{
    wywolania.emplace_back(static_cast<const char*>(dane), dlugosc);
    if (odpowiedzi.empty())
        return static_cast<ssize_t>(dlugosc);
    const Odpowiedz odpowiedz = odpowiedzi.front();
    // Each answer serves one call.
    odpowiedzi.erase(odpowiedzi.begin());
    if (odpowiedz.blad != 0)
        errno = odpowiedz.blad;
    return odpowiedz.wynik;
}

void PrintTo(const PodmienionyWrite::Przypadek& p, std::ostream* os) { *os << p.nazwa; }
