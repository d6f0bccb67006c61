#ifndef TESTSUPPORT_KLAWIATURA_H
#define TESTSUPPORT_KLAWIATURA_H

#include "terminal.h"

#include <string>

#include <termios.h>

// Standard input for a program under test, left as a parent or an earlier
// program on the same terminal may leave it: a pipe or a pseudo-terminal left
// non-blocking, where a read does not wait; a pseudo-terminal left out of line
// mode with MIN 0, where a read with nothing typed gives nothing, at once or
// after TIME; or one in line mode whose MIN is 0, which line mode ignores. The
// program is given wejscie; the test types at klawisze.
class Klawiatura {
public:
    enum Rodzaj {
        rura,             // a pipe, non-blocking
        terminal,         // a terminal in line mode, non-blocking
        terminalMin0,     // out of line mode, no echo, MIN 0 and TIME 0
        terminalMin0Time, // the same with TIME 5: a read gives nothing after half a second
        terminalMin0Echo, // out of line mode with echo, MIN 0 and TIME 0
        terminalLineMin0, // in line mode, with MIN 0 and TIME 0
    };

    // The kind's name in English, for a test's name.
    static const char* nazwa(Rodzaj rodzaj);

    explicit Klawiatura(Rodzaj rodzaj);
    ~Klawiatura();

    Klawiatura(const Klawiatura&) = delete;
    Klawiatura& operator=(const Klawiatura&) = delete;

    bool otwarta() const;
    bool jestTerminalem() const;
    // Whether it is a terminal in line mode, where Ctrl-D ends the input.
    bool liniowa() const;
    // Whether it is a terminal that echoes what is typed.
    bool echo() const;
    // The test's end goes: the pipe has no writer left, or the terminal hangs
    // up, as when its window is closed.
    void zamknij();
    // Whether the flags of the open file, which every process sharing it sees,
    // and a terminal's settings are still as this left them.
    bool bezZmian() const;
    // What is left to read on wejscie, taken without waiting.
    std::string reszta();

    const Rodzaj rodzaj;
    Terminal pty; // open only for a terminal
    int wejscie = -1;
    int klawisze = -1;

private:
    bool przygotowana = false;
    int flagi = -1;
    termios ustawienia{};
};

#endif
