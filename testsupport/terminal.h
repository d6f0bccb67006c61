#ifndef TESTSUPPORT_TERMINAL_H
#define TESTSUPPORT_TERMINAL_H

#include <string>

#include <termios.h>

// What a terminal shows of text: every line end is CR LF.
std::string naTerminalu(std::string tekst);

// Whether two terminal settings are the same in all that a program sets.
bool takieSameUstawienia(const termios& a, const termios& b);

// Whether the terminal holds back what is written to it, as once Ctrl-S has
// stopped its output. The terminal takes in a typed key in its own time, so
// this waits up to ten seconds for it.
bool wstrzymany(int terminal);

class Terminal;

// Sets a terminal for a program's output alone, which the test reads at its
// master end: every byte passes as written, no line end turned into CR LF.
// With nieblokujacy its slave end, which the program shares, is left
// non-blocking, so that once its output is stopped (tcflow) a write answers
// "not yet" rather than waiting.
bool tylkoWyjscie(const Terminal& terminal, bool nieblokujacy = false);

// A pseudo-terminal: a program is given the slave end as its terminal and the
// test types and reads at the master end.
class Terminal {
public:
    // Opens the pair, unless otworz is false.
    explicit Terminal(bool otworz = true);
    ~Terminal();

    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool otwarty() const;
    // The terminal hangs up, as when its window is closed: the slave end then
    // reads as ended.
    void zamknijMaster();

    int master = -1;
    int slave = -1;
};

#endif
