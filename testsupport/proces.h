#ifndef TESTSUPPORT_PROCES_H
#define TESTSUPPORT_PROCES_H

#include <chrono>
#include <string>

#include <sys/resource.h>

class Terminal;

// Whether tekst ends with koncowka.
bool konczySie(const std::string& tekst, const std::string& koncowka);

// A program under test, run as a child process. Its standard output and
// standard error go to one place, so anything on standard error shows up in
// the text the test compares. A descriptor given as -1 is closed in the child.
class Proces {
public:
    // Standard input is wejscie; the output goes to a pipe that czytajDo reads.
    // limit, if not 0, is the child's address-space limit in bytes.
    Proces(const char* program, int wejscie, rlim_t limit = 0);
    // Standard input is wejscie and standard output wyjscie; only standard
    // error goes to the pipe that czytajDo reads.
    Proces(const char* program, int wejscie, int wyjscie);
    // Standard input and output are the terminal; czytajDo reads the output
    // from its master end.
    Proces(const char* program, const Terminal& terminal);
    ~Proces();

    Proces(const Proces&) = delete;
    Proces& operator=(const Proces&) = delete;

    // Reads the output until it ends with koncowka or sekundy have passed.
    bool czytajDo(const std::string& koncowka, double sekundy);
    // Waits up to sekundy for the child to end, then collects what it wrote last.
    bool czekaj(double sekundy);
    // Closes the end that czytajDo reads, as a reader that goes away.
    void zamknijOdczyt();

    bool zakonczonyZero() const;
    // The processor time the child used, in seconds, once it has ended.
    double sekundyProcesora() const;

    std::string tekst;
    int status = -1;
    rusage zuzycie{};

private:
    void uruchom(const char* program, int wejscie, int wyjscie, int bledy, rlim_t limit);
    void otworzRure(int& koniecDoZapisu);
    // Appends one read of the output to tekst; false at the end of the output
    // or once koniec has passed with nothing to read.
    bool czytajRaz(std::chrono::steady_clock::time_point koniec);

    pid_t pid = -1;
    int odczyt = -1;
    bool wlasnyOdczyt = false;
    bool zakonczony = false;
};

#endif
