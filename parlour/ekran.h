#ifndef PARLOUR_EKRAN_H
#define PARLOUR_EKRAN_H

#include <iosfwd>
#include <string>

// The dialogue's output. Text and numbers are gathered into the current line,
// which reaches the stream in one piece: with its line end at Ekran::endl, or
// as it stands at Ekran::flush, for a prompt that waits for its answer. Both
// flush the stream, and a failure to write is ignored. Doubles are written
// as printf's %g would write them.
class Ekran {
public:
    enum Koniec { flush, endl };

    explicit Ekran(std::ostream& wy);

    Ekran(const Ekran&) = delete;
    Ekran& operator=(const Ekran&) = delete;

    Ekran& operator<<(const char* tekst);
    Ekran& operator<<(const std::string& tekst);
    Ekran& operator<<(int liczba);
    Ekran& operator<<(double liczba);
    Ekran& operator<<(Koniec koniec);

private:
    std::streambuf& wy;
    std::string wiersz;
};

#endif
