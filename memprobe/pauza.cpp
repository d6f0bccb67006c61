#include "pauza.h"

#ifdef _WIN32

#include <cstdlib>

void pauza()
{
    // Whatever PAUSE reports is of no use to the program.
    static_cast<void>(std::system("PAUSE"));
}

#else

#include "wyjscie.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The prompt, after the line end that puts it on a line of its own when it
// is written again after a stop: the shell has written over the line
// meanwhile.
const char ponownie[] = "\nNacisnij dowolny klawisz, aby kontynuowac . . . ";
const char* const zacheta = ponownie + 1;

// How far apart, in milliseconds, the bytes of one key may arrive: over a
// slow link or through a terminal multiplexer they come tens of milliseconds
// apart.
const int odstepKlawisza = 200;

// How often, in milliseconds, the pause looks again whether it may take the
// terminal while it waits in the background and cannot stop itself there:
// where its parent ignores SIGTTOU, in an orphaned group, or as the first
// process of a pid namespace. A shell's fg of a job that runs sends it no
// continue, and a terminal that hangs up sends a program outside its
// foreground no signal.
const int odstepTla = 100;

// Whether a read or write that failed should be made again: it was
// interrupted, or a descriptor left non-blocking, by a parent or by an
// earlier program on the same terminal, answered "not yet". The flags, which
// every process sharing it sees, are left as they are.
bool ponow()
{
    return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK;
}

// Waits for a key without touching the terminal's settings, and ends at the
// end of input or on an error. On a terminal, what one read gives goes: a
// whole line in line mode, so that nothing of it is left for the shell to
// run. Elsewhere one byte, and the rest is left for the next reader. The
// wait is in poll, since a terminal left with MIN 0 gives nothing at once
// without being at its end.
void czytajKlawisz()
{
    char bufor[4096]; // the longest line a terminal in line mode gives
    const std::size_t ile = isatty(STDIN_FILENO) ? sizeof bufor : 1;
    for (;;) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        if (poll(&p, 1, -1) < 0 && errno != EINTR)
            return;
        if (read(STDIN_FILENO, bufor, ile) >= 0 || !ponow())
            return;
    }
}

// How much of a key has come. A key of several bytes is taken whole, so that
// none of it is left for the next program to read: an escape sequence (ESC [
// with its parameters and final byte, ESC [ [ and one byte as the Linux
// console sends F1 to F5, ESC O and one byte, or ESC and the key pressed with
// Alt), or a character in UTF-8, whose length its first byte gives.
struct Klawisz {
    enum Stan { zaden, poEsc, poNawiasie, wSekwencji, bajty, caly };
    Stan stan = zaden;
    int bajtow = 0; // still to come in the state bajty
};

// The bytes of a sequence between ESC [ and its final byte.
bool parametr(unsigned char c)
{
    return c >= 0x20 && c <= 0x3f;
}

void dodaj(Klawisz& k, unsigned char c)
{
    switch (k.stan) {
    case Klawisz::zaden:
        k.bajtow = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : 0;
        k.stan = c == 0x1b ? Klawisz::poEsc : k.bajtow > 0 ? Klawisz::bajty : Klawisz::caly;
        break;
    case Klawisz::poEsc:
        // ESC O, and ESC [ [ after it, end with one byte more.
        k.bajtow = 1;
        k.stan = c == '[' ? Klawisz::poNawiasie : c == 'O' ? Klawisz::bajty : Klawisz::caly;
        break;
    case Klawisz::poNawiasie:
        k.stan = c == '[' ? Klawisz::bajty : parametr(c) ? Klawisz::wSekwencji : Klawisz::caly;
        break;
    case Klawisz::wSekwencji:
        if (!parametr(c))
            k.stan = Klawisz::caly;
        break;
    case Klawisz::bajty:
        if (--k.bajtow == 0)
            k.stan = Klawisz::caly;
        break;
    case Klawisz::caly:
        break;
    }
}

long long terazMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The terminal's settings before the pause, and while it waits for its key.
termios stary;
termios surowy;
// Set while the terminal has the pause's settings, from just before they are
// set until just after the old ones are put back.
volatile sig_atomic_t wziety = 0;
// A stop (the signal that asked for it: SIGTSTP, SIGTTIN or SIGTTOU) or a
// continue (SIGCONT) that the pause's loop has not yet seen.
volatile sig_atomic_t zatrzymanie = 0;
volatile sig_atomic_t wznowienie = 0;
// A pipe of the pause's own, written by the handlers of those and polled by
// the loop beside the input: one that comes just before the loop waits ends
// the wait too.
int budzik[2] = {-1, -1};

// Every signal's action before the pause.
struct sigaction dawne[NSIG];

// Gives the terminal back as it was, then ends the program by the same
// signal, so that the parent sees what ended it: the handler is reset to the
// default action on entry, and the signal raised again is delivered once this
// returns. Input typed meanwhile is left for the next reader. Every signal is
// held here, SIGTTOU among them, so the terminal takes the change also from
// the background.
void przedKoncem(int sygnal)
{
    if (wziety)
        tcsetattr(STDIN_FILENO, TCSANOW, &stary);
    raise(sygnal);
}

void zanotuj(int sygnal)
{
    const int blad = errno;
    if (sygnal == SIGCONT)
        wznowienie = 1;
    else
        zatrzymanie = sygnal;
    // A full pipe wakes the loop already.
    if (write(budzik[1], "", 1) < 0) {
    }
    errno = blad;
}

// The signals that stop a program and that it may catch: from outside
// (kill -TSTP, -TTIN, -TTOU), or from the terminal when the program reads or
// changes it from the background.
bool zatrzymuje(int sygnal)
{
    return sygnal == SIGTSTP || sygnal == SIGTTIN || sygnal == SIGTTOU;
}

// Whether the default action of the signal ends the program. The others are
// the signals of job control, which the pause takes in its loop; those
// ignored by default; and the two that no program can catch.
bool konczy(int sygnal)
{
    switch (sygnal) {
    case SIGKILL:
    case SIGSTOP:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
    case SIGCONT:
    case SIGCHLD:
    case SIGURG:
    case SIGWINCH:
        return false;
    default:
        return true;
    }
}

void ustaw(int sygnal, void (*obsluga)(int), int flagi)
{
    struct sigaction nowa {};
    nowa.sa_handler = obsluga;
    sigfillset(&nowa.sa_mask);
    nowa.sa_flags = flagi;
    sigaction(sygnal, &nowa, nullptr);
}

// Every signal that would end the program gives the terminal back first; a
// stop and a continue go to the loop. A signal that the parent set to be
// ignored stays ignored, and one that it blocked stays blocked. No handler
// asks for interrupted calls to be made again: a stop or a continue ends any
// wait, so that the loop sees it, and a change of the terminal that the
// terminal refuses from the background fails rather than being made again
// without end where the stop cannot happen.
void ustawObsluge()
{
    for (int s = 1; s < NSIG; ++s) {
        if (sigaction(s, nullptr, &dawne[s]) != 0 || dawne[s].sa_handler == SIG_IGN)
            continue;
        if (zatrzymuje(s) || s == SIGCONT)
            ustaw(s, zanotuj, 0);
        else if (konczy(s))
            ustaw(s, przedKoncem, SA_RESETHAND);
    }
}

// Every action as it was; where the pause changed none, that changes nothing.
void przywrocObsluge()
{
    for (int s = 1; s < NSIG; ++s)
        sigaction(s, &dawne[s], nullptr);
}

// Puts the terminal's settings back as they were before the pause, with
// every signal held: no handler comes between the settings and the flag, and
// the terminal takes the change also from the background, where it would stop
// the program with SIGTTOU otherwise. The pause gives back only what it took.
void oddaj(int kiedy)
{
    sigset_t wszystkie;
    sigset_t zwykle;
    sigfillset(&wszystkie);
    sigprocmask(SIG_BLOCK, &wszystkie, &zwykle);
    tcsetattr(STDIN_FILENO, kiedy, &stary);
    wziety = 0;
    sigprocmask(SIG_SETMASK, &zwykle, nullptr);
}

// Stopped, from outside or by the terminal, the pause gives the terminal
// back, as careful full-screen programs do, then stops by the default action
// of the same signal, so that the shell sees it stopped. It goes on from here
// when continued. In an orphaned group, or as the first process of a pid
// namespace, the default action does nothing, and it goes on at once.
void zatrzymajSie(int sygnal)
{
    if (wziety)
        oddaj(TCSANOW);
    struct sigaction domyslna {};
    domyslna.sa_handler = SIG_DFL;
    sigaction(sygnal, &domyslna, nullptr);
    raise(sygnal);
    ustaw(sygnal, zanotuj, 0);
}

// Whether the terminal still has what the pause set: a shell puts line mode
// back while the program is stopped, and does not take it out again when the
// program goes on.
bool wciazSurowy()
{
    const tcflag_t nasze = ICANON | ECHO | ISIG;
    termios teraz;
    return tcgetattr(STDIN_FILENO, &teraz) != 0 ||
           ((teraz.c_lflag & nasze) == (surowy.c_lflag & nasze) && teraz.c_cc[VMIN] == surowy.c_cc[VMIN] &&
            teraz.c_cc[VTIME] == surowy.c_cc[VTIME]);
}

// Whether the program may take the terminal: its process group is the
// foreground one there, or the terminal is not the program's controlling
// terminal, where job control does not reach, or it has hung up, where the
// take fails. In a pid namespace whose first process the program is, neither
// group has a number there; the terminal's answer to the take tells.
bool naPierwszymPlanie()
{
    const pid_t grupa = tcgetpgrp(STDIN_FILENO);
    return grupa < 0 || grupa == getpgrp();
}

// What the pause still has to write: the rest of a prompt, and whether the
// prompt comes again after it.
struct Wyjscie {
    const char* tekst = nullptr;
    bool ponownie = false;
};

// Writes what the output takes; false if it can take nothing yet. A pipe may
// take a short write when poll says it is full, so the pause waits for room
// only once a write has found none. An output that fails takes no prompt.
bool wypiszCzesc(Wyjscie& w)
{
    std::size_t dlugosc = std::strlen(w.tekst);
    const Zapis z = wyslij(w.tekst, dlugosc);
    if (z == Zapis::blad) {
        w = Wyjscie{};
        return true;
    }
    if (dlugosc == 0) {
        w.tekst = w.ponownie ? ponownie : nullptr;
        w.ponownie = false;
    }
    return z == Zapis::wyslano;
}

// What the pause's loop knows between two waits.
struct Czekanie {
    Wyjscie w;
    Klawisz k;
    long long koniecKlawisza = 0; // when a key begun is whole, if no byte comes
    long long ponowTlo = 0;       // when to look again, in the background, whether it may take the terminal
    bool odczytaj = true;         // the settings are read anew at the next take
    bool pokazana = false;        // the prompt has been written, or is being written
    bool bezMiejsca = false;      // the output took nothing at the last write
    bool koniec = false;
};

// Acts on a stop or a continue that the handlers noted. A stop gives the
// terminal back and stops the program; what a shell then leaves on the
// terminal is what the pause takes next, and gives back at its end. A
// continue finds whether a shell put line mode back meanwhile. Time stopped
// does not count against a key begun.
void poSygnale(Czekanie& c)
{
    if (zatrzymanie) {
        const int sygnal = zatrzymanie;
        zatrzymanie = 0;
        zatrzymajSie(sygnal);
        c.odczytaj = true;
    }
    if (wznowienie) {
        wznowienie = 0;
        if (wziety && !wciazSurowy())
            wziety = 0;
        c.koniecKlawisza = terazMs() + odstepKlawisza;
    }
}

// The settings the pause takes the terminal with, from those it has now.
bool odczytajUstawienia()
{
    if (tcgetattr(STDIN_FILENO, &stary) != 0)
        return false;
    surowy = stary;
    surowy.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
    surowy.c_cc[VMIN] = 1;
    surowy.c_cc[VTIME] = 0;
    return true;
}

// Takes the terminal out of line mode, in the foreground only. A program in
// the background that wants its terminal stops, with the rest of its job, as
// the terminal itself stops one that changes it from there, until the
// shell's fg lets it go on; where it cannot stop, it looks again a little
// later. A change that the terminal refuses from the background is
// interrupted by its SIGTTOU, and is tried again so too. A terminal that
// cannot be set, as one that hung up just then, has no key to give: the
// pause ends. Once the terminal is taken, the prompt is written, or written
// again on a line of its own, but not in the middle of a key.
void wez(Czekanie& c)
{
    c.ponowTlo = terazMs() + odstepTla;
    if (!naPierwszymPlanie()) {
        kill(0, SIGTTOU);
        return;
    }
    if (c.odczytaj && !odczytajUstawienia()) {
        c.koniec = true;
        return;
    }
    c.odczytaj = false;
    wziety = 1;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &surowy) != 0) {
        wziety = 0;
        c.koniec = errno != EINTR;
        return;
    }
    if (c.k.stan != Klawisz::zaden)
        return;
    if (!c.pokazana)
        c.w.tekst = zacheta;
    else if (c.w.tekst == nullptr)
        c.w.tekst = ponownie;
    else
        c.w.ponownie = true;
    c.pokazana = true;
}

// Takes one byte of a key; the pause ends when the key is whole, or at the
// end of input or a failed read.
void czytaj(Czekanie& c)
{
    unsigned char bajt;
    const ssize_t n = read(STDIN_FILENO, &bajt, 1);
    if (n > 0) {
        dodaj(c.k, bajt);
        c.koniec = c.k.stan == Klawisz::caly;
        c.koniecKlawisza = terazMs() + odstepKlawisza;
    } else if (n == 0 || !ponow()) {
        c.koniec = true;
    }
}

// Waits in poll for what comes first: a signal noted, room on the output
// while a prompt waits for it, a byte of input once the prompt is out, the
// end of the gap after a key's last byte, or, without the terminal, the time
// to look again whether it may take it; then takes it.
void czekaj(Czekanie& c)
{
    pollfd p[3] = {{budzik[0], POLLIN, 0},
                   {wziety && c.w.tekst == nullptr ? STDIN_FILENO : -1, POLLIN, 0},
                   {wziety && c.w.tekst != nullptr ? STDOUT_FILENO : -1, POLLOUT, 0}};
    long long koniecCzekania = -1;
    if (c.k.stan != Klawisz::zaden)
        koniecCzekania = c.koniecKlawisza;
    if (!wziety && (koniecCzekania < 0 || c.ponowTlo < koniecCzekania))
        koniecCzekania = c.ponowTlo;
    int czas = -1;
    if (koniecCzekania >= 0) {
        const long long zostalo = koniecCzekania - terazMs();
        czas = zostalo > 0 ? static_cast<int>(zostalo) : 0;
    }
    const int gotowe = poll(p, 3, czas);
    if (gotowe == 0 && c.k.stan != Klawisz::zaden && terazMs() >= c.koniecKlawisza)
        c.koniec = true;
    if (gotowe < 0 && errno != EINTR)
        c.koniec = true;
    if (gotowe <= 0)
        return;
    char noty[64];
    if (p[0].revents != 0) {
        while (read(budzik[0], noty, sizeof noty) > 0) {
        }
    }
    if (p[2].revents != 0)
        c.bezMiejsca = false;
    if (p[1].revents != 0)
        czytaj(c);
}

// Waits on a terminal for one whole key, taking the terminal out of line mode
// while the program has it, and writing the prompt again each time it takes
// it back after a stop. Every decision is made here, between two waits in
// poll.
void klawiszTerminala()
{
    Czekanie c;
    while (!c.koniec) {
        poSygnale(c);
        if (!wziety && terazMs() >= c.ponowTlo)
            wez(c);
        if (c.koniec)
            return;
        if (wziety && c.w.tekst != nullptr && !c.bezMiejsca)
            c.bezMiejsca = !wypiszCzesc(c.w);
        else
            czekaj(c);
    }
}

// The wake-up pipe, non-blocking at both ends.
bool otworzBudzik()
{
    return pipe2(budzik, O_CLOEXEC | O_NONBLOCK) == 0;
}

void zamknijBudzik()
{
    close(budzik[0]);
    close(budzik[1]);
}

// Where the prompt shows on the terminal that the key comes from, takes one
// whole key as it is pressed: no line editing, no echo, and Ctrl-C and
// Ctrl-Z are keys like any other; all else, Ctrl-S and Ctrl-Q as flow control
// among it, stays as it was. The terminal is left as it was however the
// pause ends, and given back while the program is stopped. It is set before
// the prompt is written, so that a key pressed as soon as the prompt shows is
// taken so too. A stop that came as the pause ended stops the program once
// the terminal is given back. Where the output goes elsewhere, to a file or
// to another program such as a pager, which may set the terminal itself, the
// terminal is left alone.
void czekajNaKlawisz()
{
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && otworzBudzik()) {
        ustawObsluge();
        klawiszTerminala();
        // What is left of keys typed meanwhile goes too.
        if (wziety)
            oddaj(TCSAFLUSH);
        przywrocObsluge();
        zamknijBudzik();
        if (zatrzymanie)
            raise(zatrzymanie);
        return;
    }
    wypisz(zacheta);
    czytajKlawisz();
}

} // namespace

void pauza()
{
    czekajNaKlawisz();
    wypisz("\n");
}

#endif
