#ifndef TESTSUPPORT_SESJA_H
#define TESTSUPPORT_SESJA_H

#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

class Terminal;

// A terminal session with job control, as an interactive shell that puts
// nothing back (dash) gives one: a leader, whose controlling terminal the
// pseudo-terminal is, starts a program in a process group of its own, with
// the terminal as its standard input, another terminal, which czytajDo reads,
// as its standard output, and a pipe as its standard error. Then the leader
// does what the test asks, as a shell's fg and bg do, and reports each time
// the program stops or ends. The program inherits the test's signal mask and
// the signals it ignores.
class Sesja {
public:
    // Where the program starts: in the foreground; in the background, as a
    // shell's & does; or in the background in an orphaned group, as
    // (program &) leaves it once the subshell has ended: the group's first
    // process starts it and ends, so that it is no child of the leader, which
    // then reports nothing of it.
    enum class Start { pierwszyPlan, tlo, osierocony };

    // Starts polecenie, a program and its arguments, its output going to the
    // terminal ekran.
    Sesja(const std::vector<std::string>& polecenie, const Terminal& terminal, const Terminal& ekran,
          Start start = Start::pierwszyPlan);
    ~Sesja();

    Sesja(const Sesja&) = delete;
    Sesja& operator=(const Sesja&) = delete;

    bool uruchomiona() const;
    // As dash's fg: the program's group becomes the terminal's foreground
    // group, and is continued.
    bool fg();
    // As bash's and zsh's fg of a job that is not stopped: the program's group
    // becomes the terminal's foreground group, with no continue.
    bool dajTerminal();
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
    // Whether the program and all it started have ended within sekundy:
    // each has closed its standard error. For an orphaned program.
    bool zakonczona(double sekundy);
    // Reads the output until it ends with koncowka or sekundy have passed.
    bool czytajDo(const std::string& koncowka, double sekundy);
    // Reads the output no more, as before the test hangs its terminal up.
    void zamknijOdczyt();

    pid_t program = -1;
    std::string tekst;

private:
    bool polecenie(char co);

    pid_t lider = -1;
    bool zakonczony = false;
    int polecenia = -1;  // to the leader
    int odpowiedzi = -1; // the leader's answer to each
    int zmiany = -1;     // the program's stops and end
    int wyjscie = -1;    // the output terminal's master end
    int bledy = -1;      // the program's standard error
};

#endif
