/*
 * Fills a non-blocking pipe with '#' bytes, all of it or all but a chosen gap, and later reads it
 * back without that filling. The constructor records the filling's size in wypelnienie, which
 * stays 0 on failure and makes otwarta false. Reads count what they have taken in przeczytane, so
 * the filling is dropped once across however many calls.
 */
#include "pelna_rura.h"

#include <algorithm>
#include <cstddef>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

PelnaRura::PelnaRura(std::size_t wolneBajty) : wolne(wolneBajty)
{
    int rura[2];
    if (pipe2(rura, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    odczyt = rura[0];
    zapis = rura[1];
    const std::string strona(4096, '#');
    if (wolne > 0) {
        // Whole pages, then the last page but for wolne bytes: a write that
        // fits in them joins that page, and the pipe has no other room.
        const int pojemnosc = fcntl(zapis, F_GETPIPE_SZ);
        if (pojemnosc <= 0 || wolne >= strona.size())
            return;
        std::size_t wypelnione = 0;
        // The strict comparison keeps the last page out: a capacity of 65536 gets 15 pages, 61440
        // bytes. With wolne 100 the write below adds 3996, so wypelnienie is 65436.
        for (std::size_t i = 0; i + strona.size() < static_cast<std::size_t>(pojemnosc); i += strona.size()) {
            if (write(zapis, strona.data(), strona.size()) != static_cast<ssize_t>(strona.size()))
                return;
            wypelnione += strona.size();
        }
        const std::size_t reszta = strona.size() - wolne;
        if (write(zapis, strona.data(), reszta) == static_cast<ssize_t>(reszta))
            wypelnienie = wypelnione + reszta;
        return;
    }
    // Whole pages first, then single bytes, until not one more fits.
    for (std::size_t ile : {strona.size(), std::size_t{1}}) {
        ssize_t n;
        while ((n = write(zapis, strona.data(), ile)) > 0)
            wypelnienie += static_cast<std::size_t>(n);
    }
}

PelnaRura::~PelnaRura()
{
    zamknijZapis();
    zamknijOdczyt();
}

bool PelnaRura::otwarta() const { return odczyt >= 0 && wypelnienie > 0; }

void PelnaRura::zamknijZapis()
{
    if (zapis >= 0)
        close(zapis);
    zapis = -1;
}

std::string PelnaRura::odczytaj() { return czytaj(true); }

std::string PelnaRura::odczytajTeraz() { return czytaj(false); }

std::string PelnaRura::czytaj(bool doKonca)
{
    std::string tekst;
    // Without O_NONBLOCK, read waits until every write end is closed, so zamknijZapis has to come
    // before odczytaj, or this object's own end keeps it waiting.
    if (fcntl(odczyt, F_SETFL, doKonca ? 0 : O_NONBLOCK) != 0)
        return tekst;
    char bufor[65536];
    ssize_t n;
    while ((n = read(odczyt, bufor, sizeof bufor)) > 0) {
        const std::size_t z = static_cast<std::size_t>(n);
        // With wypelnienie 65436, a first read of 65536 bytes drops 65436 and keeps 100; later
        // reads keep everything.
        const std::size_t pominiete = przeczytane < wypelnienie ? std::min(wypelnienie - przeczytane, z) : 0;
        tekst.append(bufor + pominiete, z - pominiete);
        przeczytane += z;
    }
    return tekst;
}

bool PelnaRura::zapelniona(double sekundy) const
{
    for (int i = 0; i < sekundy * 100; ++i) {
        int ile = 0;
        if (ioctl(odczyt, FIONREAD, &ile) == 0 && static_cast<std::size_t>(ile) == wypelnienie + wolne)
            return true;
        usleep(10000);
    }
    return false;
}

void PelnaRura::zamknijOdczyt()
{
    if (odczyt >= 0)
        close(odczyt);
    odczyt = -1;
}
