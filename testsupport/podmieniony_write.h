#ifndef TESTSUPPORT_PODMIENIONY_WRITE_H
#define TESTSUPPORT_PODMIENIONY_WRITE_H

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include <sys/types.h>

// A test program linked with this has a write of its own, which the code
// under test calls in place of the C library's: on standard output it
// records each call and answers as a case of the test says, and once the
// case's answers are used up it takes whatever it is given. Other files are
// written as usual.
class PodmienionyWrite {
public:
    // What one call of write answers: the number of bytes taken, or -1, and
    // what errno holds after it (a call that does not fail leaves it as it was).
    struct Odpowiedz {
        ssize_t wynik;
        int blad;
    };

    // One case: how each call is answered, and what the code under test must
    // send, call by call.
    struct Przypadek {
        const char* nazwa;
        std::vector<Odpowiedz> odpowiedzi;
        std::vector<std::string> wywolania;
    };

    // Answers the next calls as przypadek says, and forgets the calls so far.
    static void przygotuj(const Przypadek& przypadek);
    // Answers one call on standard output, and records it.
    static ssize_t odpowiedz(const void* dane, std::size_t dlugosc);

    // The text of each call on standard output, oldest first.
    static std::vector<std::string> wywolania;

private:
    static std::vector<Odpowiedz> odpowiedzi; // still to give, first first
};

void PrintTo(const PodmienionyWrite::Przypadek& p, std::ostream* os);

#endif
