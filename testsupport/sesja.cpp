/*
 * Forks a session leader that starts one program on a pseudo-terminal and then serves one-byte
 * commands, with four pipes joining it to the test. The answer pipe carries the program's pid
 * first, which the constructor waits for, and after that one byte per command. Stops and the end
 * travel as raw wait statuses on a pipe of their own, so they never mix with answers. The leader
 * serves until the command pipe closes. Once zmiana or zakonczona has seen the end, zakonczony
 * holds back further signals to the pid.
 */
#include "sesja.h"

#include "proces.h"
#include "terminal.h"

#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdlib>

#include <initializer_list>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// In the leader, which runs no other program: closes every descriptor the
// test had open but those given, so that the leader keeps no end of a pipe or
// of the terminal that the test closes.
void zamknijInne(std::initializer_list<int> zostaw)
{
    DIR* katalog = opendir("/proc/self/fd");
    if (katalog == nullptr)
        return;
    const int wlasny = dirfd(katalog);
    while (const dirent* wpis = readdir(katalog)) {
        const int plik = std::atoi(wpis->d_name);
        // The directory's own descriptor must stay open, or readdir would lose its place halfway
        // through.
        bool potrzebny = plik <= STDERR_FILENO || plik == wlasny || wpis->d_name[0] == '.';
        for (int z : zostaw)
            potrzebny = potrzebny || plik == z;
        if (!potrzebny)
            close(plik);
    }
    closedir(katalog);
}

// The leader's part, in the child: it never returns. The commands are one
// byte each, answered with one byte, 1 if done.
[[noreturn]] void prowadz(char* const* argumenty, int terminal, Sesja::Start start, int polecenia, int odpowiedzi,
                          int zmiany, int wyjscie, int bledy)
{
    zamknijInne({terminal, polecenia, odpowiedzi, zmiany, wyjscie, bledy});
    // TIOCSCTTY needs a session leader without a controlling terminal, which setsid has just made
    // this process.
    if (setsid() < 0 || ioctl(terminal, TIOCSCTTY, 0) != 0)
        _exit(126);
    // As shells do, so that it can hand the terminal over from the
    // background; the program gets the test's own action back.
    struct sigaction ttou;
    sigaction(SIGTTOU, nullptr, &ttou);
    signal(SIGTTOU, SIG_IGN);
    const bool wTle = start != Sesja::Start::pierwszyPlan;
    const pid_t p = fork();
    if (p == 0) {
        setpgid(0, 0);
        // This has to come before the old SIGTTOU action returns: the new group is still in the
        // background here, and the default action would stop it.
        if (!wTle)
            tcsetpgrp(terminal, getpid());
        sigaction(SIGTTOU, &ttou, nullptr);
        if (start == Sesja::Start::osierocony) {
            const pid_t rodzic = getpid();
            const pid_t wnuk = fork();
            // The leader can't learn the grandchild's pid from its own fork, so this process sends
            // it. The group keeps this process's number, not the one sent.
            if (wnuk != 0)
                _exit(wnuk > 0 && write(odpowiedzi, &wnuk, sizeof wnuk) == sizeof wnuk ? 0 : 126);
            // The program starts once its group is orphaned.
            while (getppid() == rodzic)
                usleep(1000);
        }
        // dup2 leaves its copies without close-on-exec, so these three stay open in the program.
        if (dup2(terminal, STDIN_FILENO) >= 0 && dup2(wyjscie, STDOUT_FILENO) >= 0 &&
            dup2(bledy, STDERR_FILENO) >= 0)
            execv(argumenty[0], argumenty);
        _exit(127);
    }
    if (p < 0)
        _exit(126);
    // Both, as a shell does, whichever of the two comes first.
    setpgid(p, p);
    if (!wTle)
        tcsetpgrp(terminal, p);
    // A copy kept here would hold the pipe open, and zakonczona would never read its end.
    close(bledy);
    // An orphaned start counts as finished from the outset: p is reaped here, and the loop below
    // never waits for it again.
    bool skonczyl = start == Sesja::Start::osierocony;
    if (skonczyl)
        waitpid(p, nullptr, 0);
    else if (write(odpowiedzi, &p, sizeof p) != sizeof p)
        _exit(126);
    for (;;) {
        pollfd f{polecenia, POLLIN, 0};
        // The 10 ms limit lets the loop look for stops and the end even when no command comes.
        poll(&f, 1, 10);
        int stan;
        if (!skonczyl && waitpid(p, &stan, WUNTRACED | WNOHANG) == p) {
            skonczyl = !WIFSTOPPED(stan);
            if (write(zmiany, &stan, sizeof stan) != sizeof stan)
                _exit(126);
        }
        if (f.revents == 0)
            continue;
        char co;
        // A closed command pipe also sets revents, and read then gives 0. The whole group is
        // killed, so what the program started in it goes too.
        if (read(polecenia, &co, 1) != 1) {
            kill(-p, SIGKILL);
            waitpid(p, nullptr, 0);
            _exit(0);
        }
        // The program's group is p's, also once p has ended.
        bool zrobione = false;
        // The terminal is handed over first, so that the continued program is already in the
        // foreground when it next reads. With no process left in the group, kill fails and the
        // answer is 0.
        if (co == 'f')
            zrobione = tcsetpgrp(terminal, p) == 0 && kill(-p, SIGCONT) == 0;
        else if (co == 'd')
            zrobione = tcsetpgrp(terminal, p) == 0;
        else if (co == 'b')
            zrobione = kill(-p, SIGCONT) == 0;
        else if (co == 'p')
            zrobione = tcsetpgrp(terminal, getpgrp()) == 0;
        const char odpowiedz = zrobione ? 1 : 0;
        if (write(odpowiedzi, &odpowiedz, 1) != 1)
            _exit(126);
    }
}

// Reads exactly rozmiar bytes within sekundy.
bool odbierz(int plik, void* dane, std::size_t rozmiar, double sekundy)
{
    // The deadline is fixed once, so data arriving in pieces doesn't extend it. Less than a whole
    // millisecond left counts as none, so sekundy of 0 fails even if data is waiting.
    const auto koniec = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::milliseconds>(
                                                               std::chrono::duration<double>(sekundy));
    char* cel = static_cast<char*>(dane);
    while (rozmiar > 0) {
        const auto zostalo =
            std::chrono::duration_cast<std::chrono::milliseconds>(koniec - std::chrono::steady_clock::now()).count();
        pollfd p{plik, POLLIN, 0};
        if (zostalo <= 0 || poll(&p, 1, static_cast<int>(zostalo)) <= 0)
            return false;
        const ssize_t n = read(plik, cel, rozmiar);
        if (n <= 0)
            return false;
        // If 1 of 4 bytes arrives, cel moves on by 1 and the next round asks for 3.
        cel += n;
        rozmiar -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

Sesja::Sesja(const std::vector<std::string>& polecenie, const Terminal& terminal, const Terminal& ekran,
             Start start)
    : wyjscie(ekran.master)
{
    std::vector<char*> argumenty;
    for (const std::string& a : polecenie)
        argumenty.push_back(const_cast<char*>(a.c_str()));
    argumenty.push_back(nullptr);
    int p[2];
    int o[2];
    int z[2];
    int b[2];
    if (pipe2(p, O_CLOEXEC) != 0 || pipe2(o, O_CLOEXEC) != 0 || pipe2(z, O_CLOEXEC) != 0 || pipe2(b, O_CLOEXEC) != 0)
        std::abort();
    lider = fork();
    if (lider == 0)
        prowadz(argumenty.data(), terminal.slave, start, p[0], o[1], z[1], ekran.slave, b[1]);
    if (lider < 0)
        std::abort();
    // The test drops the leader's ends, since its own copies would keep it from ever reading an
    // end of file on the other three pipes.
    close(p[0]);
    close(o[1]);
    close(z[1]);
    close(b[1]);
    polecenia = p[1];
    odpowiedzi = o[0];
    zmiany = z[0];
    bledy = b[0];
    // A leader that exits early closes the pipe, so this fails at once instead of after ten
    // seconds.
    if (!odbierz(odpowiedzi, &program, sizeof program, 10))
        program = -1;
}

Sesja::~Sesja()
{
    // A failed start leaves program at -1, which kill would take as every process it may signal.
    if (program > 0 && !zakonczony)
        kill(program, SIGKILL);
    // This must precede waitpid, as the leader exits on finding the pipe closed. wyjscie isn't
    // closed here, because it belongs to the Terminal.
    close(polecenia);
    waitpid(lider, nullptr, 0);
    close(odpowiedzi);
    close(zmiany);
    close(bledy);
}

bool Sesja::uruchomiona() const { return program > 0; }

bool Sesja::polecenie(char co)
{
    char odpowiedz = 0;
    return write(polecenia, &co, 1) == 1 && odbierz(odpowiedzi, &odpowiedz, 1, 10) && odpowiedz == 1;
}

bool Sesja::fg() { return polecenie('f'); }

bool Sesja::dajTerminal() { return polecenie('d'); }

bool Sesja::bg() { return polecenie('b'); }

bool Sesja::przejmij() { return polecenie('p'); }

void Sesja::wyslij(int sygnal)
{
    if (!zakonczony)
        kill(program, sygnal);
}

std::optional<int> Sesja::zmiana(double sekundy)
{
    int stan;
    if (!odbierz(zmiany, &stan, sizeof stan, sekundy))
        return std::nullopt;
    // The leader asks for stops and ends only, so a status that isn't a stop is the end, by exit
    // or by signal.
    if (!WIFSTOPPED(stan)) {
        zakonczony = true;
        doczytaj(wyjscie, tekst);
    }
    return stan;
}

bool Sesja::zakonczona(double sekundy)
{
    const auto koniec = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::milliseconds>(
                                                               std::chrono::duration<double>(sekundy));
    for (;;) {
        const auto zostalo =
            std::chrono::duration_cast<std::chrono::milliseconds>(koniec - std::chrono::steady_clock::now()).count();
        pollfd p{bledy, POLLIN, 0};
        if (zostalo <= 0 || poll(&p, 1, static_cast<int>(zostalo)) <= 0)
            return false;
        char bufor[256];
        // What is read is thrown away, as only the end of file counts: 300 waiting bytes take
        // rounds of 256 and 44, then a read of 0 once the last writer has closed.
        if (read(bledy, bufor, sizeof bufor) <= 0) {
            zakonczony = true;
            doczytaj(wyjscie, tekst);
            return true;
        }
    }
}

bool Sesja::czytajDo(const std::string& koncowka, double sekundy)
{
    // The member hides the free function of the same name, so without :: this would not reach it.
    return ::czytajDo(wyjscie, tekst, koncowka, sekundy);
}

void Sesja::zamknijOdczyt() { wyjscie = -1; }
