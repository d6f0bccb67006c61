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

// %g with precision 6 writes a number whose exponent X, after rounding to six
// significant digits, lies in -4..5 in fixed notation, with 5 - X decimals and
// no trailing zeros. Amounts of money nearly always do, and for them the
// general routine is worth avoiding: it works out every digit exactly, which
// costs more than the rest of writing the line.

// 10^X for X = -4..5: the least number with each exponent. Then the powers
// 10^0..10^9, exact in a double.
const double progi[] = {1e-4, 1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2, 1e3, 1e4, 1e5};
const double potegi[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// The six significant digits of modul, as a number from 100000 to 999999, and
// its exponent, if that is in -4..5. The digits come from one multiplication by
// an exact power of ten, off by less than 6e-11, and one rounding; false where
// the product lies so near a rounding tie that the rounding could go either way.
bool szescCyfr(double modul, int& cyfry, int& wykladnik)
{
    if (!(modul >= progi[0] && modul < 1e6))
        return false;
    wykladnik = 0;
    while (modul < progi[wykladnik + 4])
        --wykladnik;
    while (wykladnik < 5 && modul >= progi[wykladnik + 5])
        ++wykladnik;
    const double iloczyn = modul * potegi[5 - wykladnik];
    const int calosc = static_cast<int>(iloczyn);
    const double reszta = iloczyn - static_cast<double>(calosc);
    if (reszta > 0.5 - 1e-9 && reszta < 0.5 + 1e-9)
        return false;
    cyfry = calosc + (reszta > 0.5 ? 1 : 0);
    if (cyfry == 1000000) {
        cyfry = 100000;
        ++wykladnik;
    }
    return cyfry >= 100000 && wykladnik <= 5;
}

// Writes the number with these digits and exponent as %g does: the digits up
// to the decimal point, then those after it, up to the last that is not 0.
char* wStalejPostaci(bool ujemna, int cyfry, int wykladnik, char* p)
{
    char szesc[6];
    for (int i = 5; i >= 0; --i, cyfry /= 10)
        szesc[i] = static_cast<char>('0' + cyfry % 10);
    int ostatnia = 5;
    while (szesc[ostatnia] == '0')
        --ostatnia;

    if (ujemna)
        *p++ = '-';
    int i = 0;
    if (wykladnik >= 0) {
        for (; i <= wykladnik; ++i)
            *p++ = szesc[i];
    } else {
        *p++ = '0';
    }
    if (i <= ostatnia)
        *p++ = '.';
    for (int zero = wykladnik; zero < -1; ++zero)
        *p++ = '0';
    for (; i <= ostatnia; ++i)
        *p++ = szesc[i];
    return p;
}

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

// General form with precision 6 is specified as printf's %.6g, that is %g.
Ekran& Ekran::operator<<(double liczba)
{
    char* const miejsce = wolne(miejsceNaLiczbe);
    char* koniec = miejsce;
    int cyfry = 0;
    int wykladnik = 0;
    if (szescCyfr(liczba < 0 ? -liczba : liczba, cyfry, wykladnik)) {
        koniec = wStalejPostaci(liczba < 0, cyfry, wykladnik, miejsce);
    } else {
        const std::to_chars_result r =
            std::to_chars(miejsce, miejsce + miejsceNaLiczbe, liczba, std::chars_format::general, 6);
        if (r.ec == std::errc())
            koniec = r.ptr;
    }
    dlugosc += static_cast<std::size_t>(koniec - miejsce);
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
