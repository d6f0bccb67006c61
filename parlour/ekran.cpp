#include "ekran.h"

#include <charconv>
#include <ostream>
#include <streambuf>
#include <system_error>

namespace {

// Room for any int, and for any double in the %g form with six digits
// ("-1.79769e+308").
const int miejsceNaLiczbe = 32;

} // namespace

Ekran::Ekran(std::ostream& wy) : wy(*wy.rdbuf()) {}

Ekran& Ekran::operator<<(const char* tekst)
{
    wiersz += tekst;
    return *this;
}

Ekran& Ekran::operator<<(const std::string& tekst)
{
    wiersz += tekst;
    return *this;
}

Ekran& Ekran::operator<<(int liczba)
{
    char bufor[miejsceNaLiczbe];
    const std::to_chars_result r = std::to_chars(bufor, bufor + miejsceNaLiczbe, liczba);
    if (r.ec == std::errc())
        wiersz.append(bufor, r.ptr);
    return *this;
}

// General form with precision 6 is specified as printf's %.6g, that is %g.
Ekran& Ekran::operator<<(double liczba)
{
    char bufor[miejsceNaLiczbe];
    const std::to_chars_result r =
        std::to_chars(bufor, bufor + miejsceNaLiczbe, liczba, std::chars_format::general, 6);
    if (r.ec == std::errc())
        wiersz.append(bufor, r.ptr);
    return *this;
}

// The line is text already formatted: it goes straight to the stream's buffer,
// and the sync sends it on in one write.
Ekran& Ekran::operator<<(Koniec koniec)
{
    if (koniec == endl)
        wiersz += '\n';
    wy.sputn(wiersz.data(), static_cast<std::streamsize>(wiersz.size()));
    wy.pubsync();
    wiersz.clear();
    return *this;
}
