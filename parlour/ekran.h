#ifndef PARLOUR_EKRAN_H
#define PARLOUR_EKRAN_H

#include <cstddef>
#include <cstring>
#include <streambuf>
#include <string_view>

// The dialogue's output. Text and numbers are gathered into the current line,
// which is sent in one piece: with its line end at Ekran::endl, or as it
// stands at Ekran::flush, for a prompt that waits for its answer, as
// naKonsole sends it. Doubles are written in the form of printf's %g, six
// significant digits, by std::to_chars, whose exponent has two digits or more
// on every platform, as the C standard's printf writes it (Windows' C library
// writes three).
//
// A line costs little more than its write call: text is copied into an array
// that grows only when a line is longer than any before it, the copy of a
// literal, whose length the compiler knows, is a few moves, and standard
// output is reached with no stream buffer between, whose two virtual calls
// cost a measurable share of a line right after a write call.
class Ekran {
public:
    enum Koniec { flush, endl };

    // Each line goes straight to standard output, in one write call.
    Ekran();
    // Each line goes to wy, in one sputn, and wy is synced.
    explicit Ekran(std::streambuf& wy);
    ~Ekran();

    // The line array is owned.
    Ekran(const Ekran&) = delete;
    Ekran& operator=(const Ekran&) = delete;

    Ekran& operator<<(std::string_view tekst);
    Ekran& operator<<(int liczba);
    Ekran& operator<<(double liczba);
    Ekran& operator<<(Koniec koniec);

private:
    // Room for ile more bytes at the end of the line; returns where they go.
    char* wolne(std::size_t ile);
    void dopisz(const char* tekst, std::size_t ile);
    void powieksz(std::size_t potrzeba);

    std::streambuf* wy; // null for standard output
    char* wiersz;
    std::size_t dlugosc;
    std::size_t pojemnosc;
};

inline Ekran& Ekran::operator<<(std::string_view tekst)
{
    dopisz(tekst.data(), tekst.size());
    return *this;
}

inline char* Ekran::wolne(std::size_t ile)
{
    if (ile > pojemnosc - dlugosc)
        powieksz(ile);
    return wiersz + dlugosc;
}

inline void Ekran::dopisz(const char* tekst, std::size_t ile)
{
    std::memcpy(wolne(ile), tekst, ile);
    dlugosc += ile;
}

#endif
