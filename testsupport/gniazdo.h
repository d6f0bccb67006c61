#ifndef TESTSUPPORT_GNIAZDO_H
#define TESTSUPPORT_GNIAZDO_H

#include <string>
#include <vector>

// A pair of connected sockets that keep each write call a message of its own:
// a program is given the nadawca end as its output, and the test reads the
// messages at the other, one for each write call the program made.
class Gniazdo {
public:
    Gniazdo();
    ~Gniazdo();

    Gniazdo(const Gniazdo&) = delete;
    Gniazdo& operator=(const Gniazdo&) = delete;

    bool otwarte() const;
    // Closes the program's end here, once the program has its own copy.
    void zamknijNadawce();
    // The messages that have arrived, oldest first.
    std::vector<std::string> odbierz();

    int nadawca = -1;

private:
    int odbiorca = -1;
};

#endif
