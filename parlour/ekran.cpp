#include "ekran.h"

#include "konsola.h"

#include <charconv>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>
#include <system_error>

namespace {

// Room for any int, and for any double in the %g form with six digits
// ("-1.79769e+308").
const int miejsceNaLiczbe = 32;

// Enough for every line of the dialogue, so that the array never grows.
const std::size_t poczatkowaPojemnosc = 128;

} // namespace

Ekran::Ekran() : wy(nullptr), wiersz(new char[poczatkowaPojemnosc]), dlugosc(0), pojemnosc(poczatkowaPojemnosc) {}

Ekran::Ekran(std::streambuf& wy) : Ekran() { this->wy = &wy; }

Ekran::~Ekran() { delete[] wiersz; }

// Makes room for potrzeba more bytes: at least twice the array, so that a
// long line is copied only a few times over. Too long a line to hold is
// bad_alloc, as for any request the free store cannot meet.
void Ekran::powieksz(std::size_t potrzeba)
{
    const std::size_t najwiecej = std::numeric_limits<std::size_t>::max() / 2;
    if (potrzeba > najwiecej - dlugosc)
        throw std::bad_alloc();
    std::size_t nowa = pojemnosc * 2;
    if (nowa < dlugosc + potrzeba)
        nowa = dlugosc + potrzeba;
    char* nowy = new char[nowa];
    std::memcpy(nowy, wiersz, dlugosc);
    delete[] wiersz;
    wiersz = nowy;
    pojemnosc = nowa;
}

// Numbers are written straight into the line.
Ekran& Ekran::operator<<(int liczba)
{
    char* const miejsce = wolne(miejsceNaLiczbe);
    const std::to_chars_result r = std::to_chars(miejsce, miejsce + miejsceNaLiczbe, liczba);
    if (r.ec == std::errc())
        dlugosc += static_cast<std::size_t>(r.ptr - miejsce);
    return *this;
}

// The general form with precision 6 is that of printf's %g.
Ekran& Ekran::operator<<(double liczba)
{
    char* const miejsce = wolne(miejsceNaLiczbe);
    const std::to_chars_result r =
        std::to_chars(miejsce, miejsce + miejsceNaLiczbe, liczba, std::chars_format::general, 6);
    if (r.ec == std::errc())
        dlugosc += static_cast<std::size_t>(r.ptr - miejsce);
    return *this;
}

// The line is text already formatted: it goes straight out in one piece, and
// a stream buffer's sync sends on whatever the buffer holds.
Ekran& Ekran::operator<<(Koniec koniec)
{
    if (koniec == endl)
        dopisz("\n", 1);
    if (wy == nullptr) {
        naKonsole(wiersz, dlugosc);
    } else {
        wy->sputn(wiersz, static_cast<std::streamsize>(dlugosc));
        wy->pubsync();
    }
    dlugosc = 0;
    return *this;
}
