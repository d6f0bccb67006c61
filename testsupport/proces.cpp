/*
 * Starts a program with fork and exec, gathers its output into tekst, and watches it through wait4
 * and /proc. Reads are bounded by a deadline on the steady clock, which changes of the system time
 * do not move. State changes of the child are collected in zbierz, which sets zakonczony at its
 * end; from then on the pid may belong to another process, so the methods that signal or inspect
 * the child check that flag first.
 */
#include "proces.h"

#include "terminal.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Zegar = std::chrono::steady_clock;

Zegar::time_point za(double sekundy)
{
    return Zegar::now() + std::chrono::duration_cast<Zegar::duration>(std::chrono::duration<double>(sekundy));
}

// In the child: descriptor zrodlo becomes cel, or cel is closed if zrodlo is -1.
bool przypisz(int zrodlo, int cel)
{
    // A descriptor that was closed already (EBADF) counts as success. The copy dup2 makes lacks
    // close-on-exec, so it survives exec while an O_CLOEXEC original does not.
    return zrodlo < 0 ? close(cel) == 0 || errno == EBADF : dup2(zrodlo, cel) >= 0;
}

} // namespace

bool konczySie(const std::string& tekst, const std::string& koncowka)
{
    return tekst.size() >= koncowka.size() &&
           tekst.compare(tekst.size() - koncowka.size(), koncowka.size(), koncowka) == 0;
}

bool czytajRaz(int plik, std::string& tekst, Zegar::time_point koniec)
{
    // The cast drops fractions, so less than a millisecond left counts as time up.
    const auto zostalo = std::chrono::duration_cast<std::chrono::milliseconds>(koniec - Zegar::now()).count();
    pollfd p{plik, POLLIN, 0};
    if (zostalo <= 0 || poll(&p, 1, static_cast<int>(zostalo)) <= 0)
        return false;
    char bufor[4096];
    const ssize_t n = read(plik, bufor, sizeof bufor);
    if (n <= 0)
        return false;
    tekst.append(bufor, static_cast<size_t>(n));
    return true;
}

bool czytajDo(int plik, std::string& tekst, const std::string& koncowka, double sekundy)
{
    const auto koniec = za(sekundy);
    // Text that already ends with koncowka succeeds without a read, so a caller waiting for the
    // same ending twice has to clear tekst between.
    while (!konczySie(tekst, koncowka)) {
        if (!czytajRaz(plik, tekst, koniec))
            return false;
    }
    return true;
}

void doczytaj(int plik, std::string& tekst)
{
    // One deadline covers all the reads, so a writer that keeps going cannot prolong this.
    const auto koniec = za(0.2);
    while (czytajRaz(plik, tekst, koniec)) {
    }
}

std::optional<Wywolania> wywolaniaProcesu(pid_t pid)
{
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    Wywolania w;
    bool odczyty = false;
    bool zapisy = false;
    std::string nazwa;
    long long wartosc;
    while (io >> nazwa >> wartosc) {
        if (nazwa == "syscr:") {
            w.odczyty = wartosc;
            odczyty = true;
        } else if (nazwa == "syscw:") {
            w.zapisy = wartosc;
            zapisy = true;
        }
    }
    // A file that could not be opened leaves both flags false, and gives no count rather than
    // zeros.
    if (!odczyty || !zapisy)
        return std::nullopt;
    return w;
}

std::optional<double> sekundyProcesu(pid_t pid)
{
    std::ifstream plik("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(plik, stat);
    // The name in parentheses may hold spaces; utime and stime are the 12th
    // and 13th fields after it, in clock ticks.
    const std::string::size_type nawias = stat.rfind(')');
    // The search runs from the end because the name may itself hold a ')'. An unreadable file
    // leaves stat empty and stops here.
    if (nawias == std::string::npos)
        return std::nullopt;
    std::istringstream pola(stat.substr(nawias + 1));
    std::string pominiete;
    for (int i = 0; i < 11; ++i)
        pola >> pominiete;
    long long utime;
    long long stime;
    if (!(pola >> utime >> stime))
        return std::nullopt;
    // At 100 ticks a second, 120 user and 30 system ticks give 1.5.
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

Proces::Proces(const char* program, int wejscie, rlim_t limit)
{
    int zapis;
    otworzRure(zapis);
    uruchom(program, wejscie, zapis, zapis, limit);
    // While this copy stayed open, the pipe would not reach its end when the child exits.
    close(zapis);
}

Proces::Proces(const char* program, int wejscie, int wyjscie)
{
    int zapis;
    otworzRure(zapis);
    uruchom(program, wejscie, wyjscie, zapis, 0);
    close(zapis);
}

// The master end is borrowed: wlasnyOdczyt stays false, so zamknijOdczyt forgets the descriptor
// without closing it.
Proces::Proces(const char* program, const Terminal& terminal) : odczyt(terminal.master)
{
    uruchom(program, terminal.slave, terminal.slave, terminal.slave, 0);
}

Proces::Proces(const char* program, int wejscie, const Terminal& wyjscie) : odczyt(wyjscie.master)
{
    uruchom(program, wejscie, wyjscie.slave, wyjscie.slave, 0);
}

Proces::Proces(const std::vector<std::string>& polecenie, int wejscie)
{
    std::vector<char*> argumenty;
    for (const std::string& s : polecenie)
        argumenty.push_back(const_cast<char*>(s.c_str()));
    // execv finds the end of the arguments by this null pointer. The others point into polecenie,
    // which outlives the fork.
    argumenty.push_back(nullptr);
    int zapis;
    otworzRure(zapis);
    uruchom(argumenty[0], wejscie, zapis, zapis, 0, argumenty.data());
    close(zapis);
}

// The pipe that the output is read from; the child gets its other end.
void Proces::otworzRure(int& koniecDoZapisu)
{
    int rura[2];
    if (pipe2(rura, O_CLOEXEC) != 0)
        std::abort();
    odczyt = rura[0];
    wlasnyOdczyt = true;
    koniecDoZapisu = rura[1];
}

Proces::~Proces()
{
    if (pid > 0 && !zakonczony) {
        kill(pid, SIGKILL);
        // A killed child stays a zombie until it is waited for.
        waitpid(pid, nullptr, 0);
    }
    zamknijOdczyt();
}

void Proces::zamknijOdczyt()
{
    if (wlasnyOdczyt)
        close(odczyt);
    wlasnyOdczyt = false;
    odczyt = -1;
}

// Between fork and exec the child makes only async-signal-safe calls.
void Proces::uruchom(const char* program, int wejscie, int wyjscie, int bledy, rlim_t limit,
                     char* const* argumenty)
{
    pid = fork();
    if (pid == 0) {
        const rlimit r{limit, limit};
        // The limit is set after fork, so it binds the child and not the test. Any step that fails
        // skips the exec and falls to the exit below.
        if ((limit == 0 || setrlimit(RLIMIT_AS, &r) == 0) && przypisz(wejscie, STDIN_FILENO) &&
            przypisz(wyjscie, STDOUT_FILENO) && przypisz(bledy, STDERR_FILENO)) {
            if (argumenty != nullptr)
                execv(program, argumenty);
            else
                execl(program, program, static_cast<char*>(nullptr));
        }
        // _exit, unlike exit, does not flush the stdio buffers copied from the parent, whose text
        // would otherwise appear twice.
        _exit(127);
    }
    if (pid < 0)
        std::abort();
}

bool Proces::czytajDo(const std::string& koncowka, double sekundy)
{
    return ::czytajDo(odczyt, tekst, koncowka, sekundy);
}

bool Proces::czekaj(double sekundy)
{
    if (zakonczony)
        return true;
    const auto koniec = za(sekundy);
    do {
        int stan;
        // The do loop checks once even when sekundy is 0.
        if (zbierz(0, stan)) {
            // Collect what it wrote last: up to the end of a pipe, or what a
            // terminal still holds.
            doczytaj(odczyt, tekst);
            return true;
        }
        usleep(10000);
    } while (Zegar::now() < koniec);
    return false;
}

bool Proces::zatrzymaj(double sekundy)
{
    if (zakonczony || kill(pid, SIGSTOP) != 0)
        return false;
    const auto koniec = za(sekundy);
    do {
        int stan;
        // WUNTRACED makes wait4 report stops as well as ends. If the child ended first, zbierz has
        // recorded that and the result is false.
        if (zbierz(WUNTRACED, stan))
            return WIFSTOPPED(stan);
        usleep(10000);
    } while (Zegar::now() < koniec);
    return false;
}

void Proces::wznow()
{
    if (!zakonczony)
        kill(pid, SIGCONT);
}

void Proces::wyslij(int sygnal)
{
    if (!zakonczony)
        kill(pid, sygnal);
}

bool Proces::ograniczPliki(rlim_t ile)
{
    const rlimit granica{ile, ile};
    return !zakonczony && prlimit(pid, RLIMIT_NOFILE, &granica, nullptr) == 0;
}

Czekanie Proces::przeczekaj(double sekundy)
{
    const std::optional<Wywolania> przed = wywolania();
    const std::optional<double> sekundyPrzed = sekundyDotad();
    Czekanie c;
    c.zakonczony = czekaj(sekundy);
    const std::optional<Wywolania> po = wywolania();
    const std::optional<double> sekundyPo = sekundyDotad();
    // A child that ended during the wait has no second count, so the fields stay empty; 12 reads
    // before and 12 after give 0.
    if (przed && po)
        c.odczyty = po->odczyty - przed->odczyty;
    if (sekundyPrzed && sekundyPo)
        c.sekundy = *sekundyPo - *sekundyPrzed;
    return c;
}

std::optional<double> Proces::sekundyDotad() const
{
    if (zakonczony)
        return std::nullopt;
    return sekundyProcesu(pid);
}

bool Proces::zbierz(int opcje, int& stan)
{
    rusage r{};
    // With WNOHANG, wait4 returns 0 at once when nothing has changed, and -1 on an error; both
    // count as no change.
    if (wait4(pid, &stan, opcje | WNOHANG, &r) != pid)
        return false;
    // A stop reaches the caller through stan alone, so the child still counts as running and can
    // be resumed or waited for.
    if (!WIFSTOPPED(stan)) {
        zakonczony = true;
        status = stan;
        zuzycie = r;
    }
    return true;
}

std::optional<Wywolania> Proces::wywolania() const
{
    if (zakonczony)
        return std::nullopt;
    return wywolaniaProcesu(pid);
}

// status is the raw wait value, so an end by a signal has to be ruled out before the exit code is
// read.
bool Proces::zakonczonyZero() const { return zakonczony && WIFEXITED(status) && WEXITSTATUS(status) == 0; }

double Proces::sekundyProcesora() const
{
    // tv_usec holds microseconds: 1 s and 250000 give 1.25.
    const auto sekundy = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return sekundy(zuzycie.ru_utime) + sekundy(zuzycie.ru_stime);
}
