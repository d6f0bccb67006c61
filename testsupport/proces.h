#ifndef TESTSUPPORT_PROCES_H
#define TESTSUPPORT_PROCES_H

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/types.h>

class Terminal;

// How many read and write calls a process has made, failed ones too.
struct Wywolania {
    long long odczyty = 0;
    long long zapisy = 0;
};

// How a child spent a wait in which it should only have slept: the read calls
// it made meanwhile, as the kernel counts them, a count that a busy machine
// does not change; and the processor seconds it used meanwhile, which catch
// a wait that spins without reading. Each where the kernel keeps it.
struct Czekanie {
    bool zakonczony = false; // it ended instead
    std::optional<long long> odczyty;
    std::optional<double> sekundy;
};

// Whether tekst ends with koncowka.
bool konczySie(const std::string& tekst, const std::string& koncowka);

// Appends one read of plik to tekst; false at its end or once koniec has
// passed with nothing to read.
bool czytajRaz(int plik, std::string& tekst, std::chrono::steady_clock::time_point koniec);
// Reads plik into tekst until tekst ends with koncowka or sekundy have passed.
bool czytajDo(int plik, std::string& tekst, const std::string& koncowka, double sekundy);
// Reads what plik still has, within a fifth of a second, as a child that has
// ended leaves it.
void doczytaj(int plik, std::string& tekst);

// The read and write calls that process pid has made so far, as the kernel
// counts them (/proc/PID/io); none where the kernel keeps no such count.
std::optional<Wywolania> wywolaniaProcesu(pid_t pid);
// The processor seconds that process pid has used so far (/proc/PID/stat);
// none where the kernel does not say.
std::optional<double> sekundyProcesu(pid_t pid);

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
    // Standard input is wejscie, and standard output and standard error go to
    // the terminal wyjscie, which czytajDo reads at its master end.
    Proces(const char* program, int wejscie, const Terminal& wyjscie);
    // Runs polecenie, a program and its arguments; standard input is wejscie,
    // and the output goes to a pipe that czytajDo reads.
    Proces(const std::vector<std::string>& polecenie, int wejscie);
    ~Proces();

    Proces(const Proces&) = delete;
    Proces& operator=(const Proces&) = delete;

    // Reads the output until it ends with koncowka or sekundy have passed.
    bool czytajDo(const std::string& koncowka, double sekundy);
    // Waits up to sekundy for the child to end, then collects what it wrote last.
    bool czekaj(double sekundy);
    // Closes the end that czytajDo reads, as a reader that goes away.
    void zamknijOdczyt();
    // Stops the child, as kill -STOP does, and waits up to sekundy until it
    // has stopped; false if it did not, or ended first.
    bool zatrzymaj(double sekundy);
    // Lets a stopped child go on, as the shell's fg does.
    void wznow();
    // Sends the child sygnal, as kill does from another terminal.
    void wyslij(int sygnal);
    // Sets the child's limit of open files to ile, as prlimit does from
    // outside; false if it could not.
    bool ograniczPliki(rlim_t ile);
    // Waits sekundy for a child that should sleep meanwhile, and tells how
    // it spent them.
    Czekanie przeczekaj(double sekundy);

    // The read and write calls the child has made so far, as the kernel
    // counts them (/proc/PID/io): unlike processor time, a count that a busy
    // machine does not lower. None once the child has been collected, or
    // where the kernel keeps no such count.
    std::optional<Wywolania> wywolania() const;

    bool zakonczonyZero() const;
    // The processor time the child used, in seconds, once it has ended.
    double sekundyProcesora() const;

    std::string tekst;
    int status = -1;
    rusage zuzycie{};

private:
    void uruchom(const char* program, int wejscie, int wyjscie, int bledy, rlim_t limit,
                 char* const* argumenty = nullptr);
    void otworzRure(int& koniecDoZapisu);
    // Collects a change of the child's state that waitpid's opcje ask for,
    // if there is one; true if there was. An end is recorded.
    bool zbierz(int opcje, int& stan);
    // The processor seconds the child has used so far (/proc/PID/stat).
    std::optional<double> sekundyDotad() const;

    pid_t pid = -1;
    int odczyt = -1;
    bool wlasnyOdczyt = false;
    bool zakonczony = false;
};

#endif
