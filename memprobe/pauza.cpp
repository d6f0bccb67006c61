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
#include <csignal>

#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

const char* const zacheta = "Nacisnij dowolny klawisz, aby kontynuowac . . . ";

// How far apart, in milliseconds, the bytes of one key may arrive: over a
// slow link or through a terminal multiplexer they come tens of milliseconds
// apart.
const int odstepKlawisza = 200;

// Whether a read of standard input that failed should be made again: it was
// interrupted, or a standard input left non-blocking, by a parent or by an
// earlier program on the same terminal, answered "not yet". The flags, which
// every process sharing it sees, are left as they are.
bool ponow()
{
    return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK;
}

// Reads one byte of standard input, waiting in poll until there is one;
// false at the end of input or on an error.
bool czytajBajt(unsigned char& c)
{
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n > 0)
            return true;
        if (n == 0 || !ponow())
            return false;
        pollfd p{STDIN_FILENO, POLLIN, 0};
        if (poll(&p, 1, -1) < 0 && errno != EINTR)
            return false;
    }
}

// The next byte of a key whose first byte has come, if it comes in time.
bool nastepnyBajt(unsigned char& c)
{
    pollfd p{STDIN_FILENO, POLLIN, 0};
    int n;
    while ((n = poll(&p, 1, odstepKlawisza)) < 0 && errno == EINTR) {
    }
    return n > 0 && (p.revents & POLLIN) && read(STDIN_FILENO, &c, 1) == 1;
}

// Takes the bytes that follow pierwszy in one key, so that none of them is
// left for the next program to read: the rest of an escape sequence (ESC [
// with its parameters and final byte, ESC [ [ and one byte as the Linux
// console sends F1 to F5, ESC O and one byte, or ESC and the key pressed with
// Alt), or of a character in UTF-8.
void resztaKlawisza(unsigned char pierwszy)
{
    unsigned char c;
    if (pierwszy == 0x1b) {
        if (!nastepnyBajt(c))
            return;
        if (c == '[' && nastepnyBajt(c)) {
            if (c == '[') {
                nastepnyBajt(c);
            } else {
                while (c >= 0x20 && c <= 0x3f && nastepnyBajt(c)) {
                }
            }
        } else if (c == 'O') {
            nastepnyBajt(c);
        }
        return;
    }
    int reszta = pierwszy >= 0xf0 ? 3 : pierwszy >= 0xe0 ? 2 : pierwszy >= 0xc0 ? 1 : 0;
    while (reszta > 0 && nastepnyBajt(c))
        --reszta;
}

// The terminal's settings before the pause, and while it waits for its key.
termios stary;
termios surowy;
// Set when the program went on after a stop that gave the terminal back to
// line mode: the prompt is written again.
volatile sig_atomic_t wznowiony = 0;

// The signals whose default action ends the program, from outside (a kill, a
// hang-up, timeout) or when the reader of the output has gone; and the one of
// going on after a stop.
const int konczace[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE};
const int liczbaKonczacych = sizeof konczace / sizeof konczace[0];
struct sigaction dawne[liczbaKonczacych + 1];

// A shell puts the terminal back in line mode while the program is stopped,
// and does not take it out again when the program goes on: that is the
// program's to do. A continue that changed nothing does nothing.
// tcgetattr and tcsetattr are safe in a signal handler.
void poWznowieniu(int)
{
    const int blad = errno;
    termios teraz;
    if (tcgetattr(STDIN_FILENO, &teraz) == 0 &&
        (teraz.c_lflag != surowy.c_lflag || teraz.c_cc[VMIN] != surowy.c_cc[VMIN] ||
         teraz.c_cc[VTIME] != surowy.c_cc[VTIME])) {
        tcsetattr(STDIN_FILENO, TCSANOW, &surowy);
        wznowiony = 1;
    }
    errno = blad;
}

// Gives the terminal back as it was, then ends the program by the same
// signal, so that the parent sees what ended it: the handler is reset to the
// default action on entry, and the signal raised again is delivered once this
// returns.
void przedKoncem(int sygnal)
{
    tcsetattr(STDIN_FILENO, TCSANOW, &stary);
    raise(sygnal);
}

void ustaw(int sygnal, void (*obsluga)(int), int flagi, struct sigaction& dawna)
{
    struct sigaction nowa {};
    nowa.sa_handler = obsluga;
    sigfillset(&nowa.sa_mask);
    nowa.sa_flags = flagi;
    sigaction(sygnal, &nowa, &dawna);
}

// A signal that the parent set to be ignored stays ignored.
void ustawObsluge()
{
    for (int i = 0; i < liczbaKonczacych; ++i) {
        sigaction(konczace[i], nullptr, &dawne[i]);
        if (dawne[i].sa_handler != SIG_IGN)
            ustaw(konczace[i], przedKoncem, SA_RESETHAND, dawne[i]);
    }
    ustaw(SIGCONT, poWznowieniu, 0, dawne[liczbaKonczacych]);
}

// Gives the terminal back, if the pause set it, and the signals their old
// actions, with the signals held meanwhile: none can come between the two,
// and one that came ends the program after, by its old action, with the
// terminal as it was.
void przywroc(bool terminal)
{
    sigset_t wstrzymane;
    sigset_t zwykle;
    sigemptyset(&wstrzymane);
    for (int sygnal : konczace)
        sigaddset(&wstrzymane, sygnal);
    sigaddset(&wstrzymane, SIGCONT);
    sigprocmask(SIG_BLOCK, &wstrzymane, &zwykle);
    // What is left of keys typed meanwhile goes too.
    if (terminal)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &stary);
    for (int i = 0; i < liczbaKonczacych; ++i)
        sigaction(konczace[i], &dawne[i], nullptr);
    sigaction(SIGCONT, &dawne[liczbaKonczacych], nullptr);
    sigprocmask(SIG_SETMASK, &zwykle, nullptr);
}

// Waits for one key on a terminal already out of line mode, writing the
// prompt again each time the program goes on after a stop. SIGCONT is held
// but while the pause writes and while it waits in ppoll, so that no continue
// can come between the look at wznowiony and the wait, unseen.
void klawiszTerminala()
{
    sigset_t ciagDalszy;
    sigset_t zwykle;
    sigemptyset(&ciagDalszy);
    sigaddset(&ciagDalszy, SIGCONT);
    wznowiony = 0;
    wypisz(zacheta);
    sigprocmask(SIG_BLOCK, &ciagDalszy, &zwykle);
    for (;;) {
        if (wznowiony) {
            wznowiony = 0;
            sigprocmask(SIG_SETMASK, &zwykle, nullptr);
            wypisz("\n");
            wypisz(zacheta);
            sigprocmask(SIG_BLOCK, &ciagDalszy, nullptr);
            continue;
        }
        pollfd p{STDIN_FILENO, POLLIN, 0};
        if (ppoll(&p, 1, nullptr, &zwykle) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        unsigned char c;
        const ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n > 0) {
            sigprocmask(SIG_SETMASK, &zwykle, nullptr);
            resztaKlawisza(c);
            return;
        }
        if (n == 0 || !ponow())
            break;
    }
    sigprocmask(SIG_SETMASK, &zwykle, nullptr);
}

// On a terminal, takes one whole key as it is pressed: no line editing, no
// echo, and Ctrl-C and Ctrl-Z are keys like any other; all else, Ctrl-S and
// Ctrl-Q as flow control among it, stays as it was. The terminal is left as
// it was however the pause ends. It is set before the prompt is written, so
// that a key pressed as soon as the prompt shows is taken so too.
// Elsewhere one byte ends the pause.
void czekajNaKlawisz()
{
    if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &stary) == 0) {
        surowy = stary;
        surowy.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
        surowy.c_cc[VMIN] = 1;
        surowy.c_cc[VTIME] = 0;
        ustawObsluge();
        if (tcsetattr(STDIN_FILENO, TCSANOW, &surowy) == 0) {
            klawiszTerminala();
            przywroc(true);
            return;
        }
        przywroc(false);
    }
    wypisz(zacheta);
    unsigned char c;
    czytajBajt(c);
}

} // namespace

void pauza()
{
    czekajNaKlawisz();
    wypisz("\n");
}

#endif
