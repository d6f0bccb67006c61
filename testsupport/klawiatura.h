#ifndef TESTSUPPORT_KLAWIATURA_H
#define TESTSUPPORT_KLAWIATURA_H

#include "terminal.h"

// Standard input for a program under test, left non-blocking, as a parent or
// an earlier program on the same terminal may leave it: a pipe, or a
// pseudo-terminal. The program is given wejscie; the test types at klawisze.
class Klawiatura {
public:
    enum Rodzaj { rura, terminal };

    explicit Klawiatura(Rodzaj rodzaj);
    ~Klawiatura();

    Klawiatura(const Klawiatura&) = delete;
    Klawiatura& operator=(const Klawiatura&) = delete;

    bool otwarta() const;
    // The test's end goes: the pipe has no writer left, or the terminal hangs
    // up, as when its window is closed.
    void zamknij();

    const Rodzaj rodzaj;
    Terminal pty; // open only for a terminal
    int wejscie = -1;
    int klawisze = -1;

private:
    bool nieblokujace = false;
};

#endif
