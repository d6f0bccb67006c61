#ifndef PARLOUR_WEJSCIE_H
#define PARLOUR_WEJSCIE_H

#include <cstddef>
#include <iosfwd>
#include <string>

class Ekran;

// The dialogue's questions and answers. An answer is one whitespace-separated
// token that is, whole, a decimal integer with an optional sign that fits in an
// int. Any other token is refused with a short line and the question is asked
// again. Tokens are parsed as they are read, so no input can make memory grow.
class Wejscie {
public:
    // Answers come from standard input, read as it comes (zKonsoli).
    explicit Wejscie(Ekran& ekran);
    // Answers come from we.
    Wejscie(std::istream& we, Ekran& ekran);

    Wejscie(const Wejscie&) = delete;
    Wejscie& operator=(const Wejscie&) = delete;

    // Writes pytanie, flushed, and reads the answer into odpowiedz. Returns false
    // at end of input or on a read error; odpowiedz is then left as it was.
    bool zapytaj(const std::string& pytanie, int& odpowiedz);
    // The same, but an answer outside od..do_ is refused with the line
    // pozaZakresem and the question is asked again.
    bool zapytaj(const std::string& pytanie, int& odpowiedz, int od, int do_, const char* pozaZakresem);
    // The same as zapytaj, but the words tak and nie, in any letter case, also
    // answer 1 and 0, and the line for any other word names all three.
    bool zapytajTakNie(const std::string& pytanie, int& odpowiedz);

private:
    enum class Odczyt { liczba, pozaInt, nieLiczba, koniec };

    bool pytaj(const std::string& pytanie, int& odpowiedz, int od, int do_, const char* pozaZakresem,
               bool takNie);
    Odczyt czytaj(int& wartosc, bool takNie);
    // The next character, or eof once the input has ended.
    int znak();

    std::istream* we; // null for standard input
    Ekran& ekran;
    // What standard input has given and is not yet read: bufor[poczatek] up
    // to bufor[koniec]; at its end, koniecWejscia stays true.
    char bufor[4096];
    std::size_t poczatek;
    std::size_t koniec;
    bool koniecWejscia;
};

#endif
