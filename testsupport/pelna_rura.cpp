#include "pelna_rura.h"

#include <cstddef>

#include <fcntl.h>
#include <unistd.h>

PelnaRura::PelnaRura()
{
    int rura[2];
    if (pipe2(rura, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    odczyt = rura[0];
    zapis = rura[1];
    // Whole pages first, then single bytes, until not one more fits.
    const std::string strona(4096, '#');
    for (std::size_t ile : {strona.size(), std::size_t{1}}) {
        ssize_t n;
        while ((n = write(zapis, strona.data(), ile)) > 0)
            wypelnienie += static_cast<std::size_t>(n);
    }
}

PelnaRura::~PelnaRura()
{
    zamknijZapis();
    if (odczyt >= 0)
        close(odczyt);
}

bool PelnaRura::otwarta() const { return odczyt >= 0 && wypelnienie > 0; }

void PelnaRura::zamknijZapis()
{
    if (zapis >= 0)
        close(zapis);
    zapis = -1;
}

std::string PelnaRura::odczytaj()
{
    std::string tekst;
    if (fcntl(odczyt, F_SETFL, 0) != 0)
        return tekst;
    char bufor[65536];
    ssize_t n;
    while ((n = read(odczyt, bufor, sizeof bufor)) > 0)
        tekst.append(bufor, static_cast<std::size_t>(n));
    return tekst.size() < wypelnienie ? std::string() : tekst.substr(wypelnienie);
}
