#include "wejscie.h"

#include <climits>
#include <istream>
#include <ostream>

namespace {

const char* const nieLiczbaKomunikat = "to nie jest liczba calkowita, sprobuj jeszcze raz";

// The separators of the classic locale.
bool bialy(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool cyfra(int c) { return c >= '0' && c <= '9'; }

} // namespace

Wejscie::Wejscie(std::istream& we, std::ostream& wy) : we(we), wy(wy) {}

bool Wejscie::zapytaj(const std::string& pytanie, int& odpowiedz)
{
    return zapytaj(pytanie, odpowiedz, INT_MIN, INT_MAX, "");
}

bool Wejscie::zapytaj(const std::string& pytanie, int& odpowiedz, int od, int do_, const char* pozaZakresem)
{
    for (;;) {
        wy << pytanie << std::flush;
        int wartosc = 0;
        switch (czytaj(wartosc)) {
        case Odczyt::koniec:
            return false;
        case Odczyt::nieLiczba:
            wy << nieLiczbaKomunikat << std::endl;
            break;
        case Odczyt::liczba:
            if (wartosc >= od && wartosc <= do_) {
                odpowiedz = wartosc;
                return true;
            }
            wy << pozaZakresem << std::endl;
            break;
        }
    }
}

// Reads one token and the separator after it.
Wejscie::Odczyt Wejscie::czytaj(int& wartosc)
{
    int c = we.get();
    while (c != std::istream::traits_type::eof() && bialy(c))
        c = we.get();
    if (c == std::istream::traits_type::eof())
        return Odczyt::koniec;

    const bool ujemna = c == '-';
    if (c == '+' || c == '-')
        c = we.get();

    // The magnitude is kept in a wider type and stops growing once past the
    // largest the sign allows, so a long run of digits cannot overflow it.
    const long long granica = ujemna ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long modul = 0;
    bool cyfry = false;
    bool dobra = true;
    for (; c != std::istream::traits_type::eof() && !bialy(c); c = we.get()) {
        if (!cyfra(c)) {
            dobra = false;
        } else {
            cyfry = true;
            if (modul <= granica)
                modul = modul * 10 + (c - '0');
        }
    }
    if (!dobra || !cyfry || modul > granica)
        return Odczyt::nieLiczba;
    wartosc = static_cast<int>(ujemna ? -modul : modul);
    return Odczyt::liczba;
}
