#include "wejscie.h"

#include "ekran.h"
#include "konsola.h"

#include <climits>
#include <cstddef>
#include <cstring>
#include <istream>

namespace {

const char* const nieLiczbaKomunikat = "to nie jest liczba calkowita, sprobuj jeszcze raz";
const char* const nieTakNieKomunikat = "to nie jest tak, nie ani liczba calkowita, sprobuj jeszcze raz";
const char* const pozaIntKomunikat = "liczba spoza zakresu, sprobuj jeszcze raz";

const int eof = std::istream::traits_type::eof();

// The separators of the classic locale.
bool bialy(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool cyfra(int c) { return c >= '0' && c <= '9'; }

char malaLitera(int c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); }

// Whether a token, given by its first characters in lower case and their
// count, is the word tak or nie; if so, wartosc becomes 1 or 0.
bool takLubNie(const char* slowo, std::size_t dlugosc, int& wartosc)
{
    if (dlugosc != 3 || (std::memcmp(slowo, "tak", 3) != 0 && std::memcmp(slowo, "nie", 3) != 0))
        return false;
    wartosc = slowo[0] == 't' ? 1 : 0;
    return true;
}

} // namespace

Wejscie::Wejscie(Ekran& ekran) : we(nullptr), ekran(ekran), poczatek(0), koniec(0), koniecWejscia(false) {}

Wejscie::Wejscie(std::istream& we, Ekran& ekran) : Wejscie(ekran) { this->we = &we; }

bool Wejscie::zapytaj(const std::string& pytanie, int& odpowiedz)
{
    return pytaj(pytanie, odpowiedz, INT_MIN, INT_MAX, pozaIntKomunikat, false);
}

bool Wejscie::zapytaj(const std::string& pytanie, int& odpowiedz, int od, int do_, const char* pozaZakresem)
{
    return pytaj(pytanie, odpowiedz, od, do_, pozaZakresem, false);
}

bool Wejscie::zapytajTakNie(const std::string& pytanie, int& odpowiedz)
{
    return pytaj(pytanie, odpowiedz, INT_MIN, INT_MAX, pozaIntKomunikat, true);
}

// A number too large for an int lies outside every range, so it gets the
// range's own line.
bool Wejscie::pytaj(const std::string& pytanie, int& odpowiedz, int od, int do_, const char* pozaZakresem,
                    bool takNie)
{
    for (;;) {
        ekran << pytanie << Ekran::flush;
        int wartosc = 0;
        const Odczyt odczyt = czytaj(wartosc, takNie);
        if (odczyt == Odczyt::koniec)
            return false;
        if (odczyt == Odczyt::liczba && wartosc >= od && wartosc <= do_) {
            odpowiedz = wartosc;
            return true;
        }
        const char* nieLiczba = takNie ? nieTakNieKomunikat : nieLiczbaKomunikat;
        ekran << (odczyt == Odczyt::nieLiczba ? nieLiczba : pozaZakresem) << Ekran::endl;
    }
}

// Reads one token and the separator after it. Of the token only its first
// characters and its value, capped, are kept.
Wejscie::Odczyt Wejscie::czytaj(int& wartosc, bool takNie)
{
    int c = znak();
    while (c != eof && bialy(c))
        c = znak();
    if (c == eof)
        return Odczyt::koniec;

    char slowo[4] = {};        // the first characters, in lower case
    std::size_t dlugosc = 0;   // how many of them, at most sizeof slowo
    bool ujemna = false;
    bool cyfry = false;
    bool liczba = true;
    // The magnitude stops growing once past any int's, so it cannot overflow.
    const long long granica = -static_cast<long long>(INT_MIN);
    long long modul = 0;
    for (bool pierwszy = true; c != eof && !bialy(c); c = znak(), pierwszy = false) {
        if (dlugosc < sizeof slowo)
            slowo[dlugosc++] = malaLitera(c);
        if (pierwszy && (c == '+' || c == '-')) {
            ujemna = c == '-';
        } else if (cyfra(c)) {
            cyfry = true;
            if (modul <= granica)
                modul = modul * 10 + (c - '0');
        } else {
            liczba = false;
        }
    }

    if (takNie && takLubNie(slowo, dlugosc, wartosc))
        return Odczyt::liczba;
    if (!liczba || !cyfry)
        return Odczyt::nieLiczba;
    if (modul > (ujemna ? granica : INT_MAX))
        return Odczyt::pozaInt;
    wartosc = static_cast<int>(ujemna ? -modul : modul);
    return Odczyt::liczba;
}

int Wejscie::znak()
{
    if (we != nullptr)
        return we->get();
    if (poczatek == koniec && !koniecWejscia) {
        poczatek = 0;
        koniec = zKonsoli(bufor, sizeof bufor);
        koniecWejscia = koniec == 0;
    }
    if (koniecWejscia)
        return eof;
    return static_cast<unsigned char>(bufor[poczatek++]);
}
