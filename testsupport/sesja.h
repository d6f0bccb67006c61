#ifndef TESTSUPPORT_SESJA_H
#define TESTSUPPORT_SESJA_H

#include <optional>
#include <string>

#include <sys/types.h>

class Terminal;

// A terminal session with job control, as an interactive shell that puts
// nothing back (dash) gives one: a leader, whose controlling terminal the
// pseudo-terminal is, starts a program in a process group of its own, with
// the terminal as its standard input and a pipe, which czytajDo reads, as its
// standard output and standard error. Then the leader does what the test
// asks, as a shell's fg and bg do, and reports each time the program stops
// or ends. The program inherits the test's signal mask and the signals it
// ignores.
class Sesja {
public:
    // Starts the program at sciezka in the foreground or, with wTle, in the
    // background, as a shell's & does. Its standard output is wyjscieProgramu
    // where given, and only standard error goes to the pipe.
    Sesja(const char* sciezka, const Terminal& terminal, bool wTle = false, int wyjscieProgramu = -1);
    ~Sesja();

    Sesja(const Sesja&) = delete;
    Sesja& operator=(const Sesja&) = delete;

    bool uruchomiona() const;
    // As fg: the program's group becomes the terminal's foreground group, and
    // is continued.
    bool fg();
    // As bg: the program's group is continued, the leader's keeping the
    // terminal.
    bool bg();
    // As a shell does when its job stops: the leader's group takes the
    // terminal back.
    bool przejmij();
    // Sends sygnal to the program, as kill does from another terminal.
    void wyslij(int sygnal);
    // The program's next stop or its end, as waitpid gives it, if it comes
    // within sekundy. At the end, what it wrote last is collected.
    std::optional<int> zmiana(double sekundy);
    // Reads the output until it ends with koncowka or sekundy have passed.
    bool czytajDo(const std::string& koncowka, double sekundy);

    pid_t program = -1;
    std::string tekst;

private:
    bool polecenie(char co);

    pid_t lider = -1;
    bool zakonczony = false;
    int polecenia = -1;  // to the leader
    int odpowiedzi = -1; // the leader's answer to each
    int zmiany = -1;     // the program's stops and end
    int wyjscie = -1;    // the program's output
};

#endif
