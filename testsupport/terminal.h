#ifndef TESTSUPPORT_TERMINAL_H
#define TESTSUPPORT_TERMINAL_H

// A pseudo-terminal: a program is given the slave end as its terminal and the
// test types and reads at the master end.
class Terminal {
public:
    Terminal();
    ~Terminal();

    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool otwarty() const;

    int master = -1;
    int slave = -1;
};

#endif
