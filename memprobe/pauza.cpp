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

// Reads one byte of standard input; end of input or an error ends the wait.
// A standard input left non-blocking, by a parent or by an earlier program on
// the same terminal, answers "not yet": that is waited for until a byte can be
// read, without changing the flags that every process sharing it sees.
void czytajBajt()
{
    char c;
    while (read(STDIN_FILENO, &c, 1) < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd p{STDIN_FILENO, POLLIN, 0};
            if (poll(&p, 1, -1) < 0 && errno != EINTR)
                return;
        } else if (errno != EINTR) {
            return;
        }
    }
}

// The terminal's settings while the pause waits for its key.
termios surowy;

// A shell puts the terminal back in line mode while the program is stopped,
// and does not take it out again when the program goes on: that is the
// program's to do. tcsetattr is safe in a signal handler.
void poWznowieniu(int)
{
    const int blad = errno;
    tcsetattr(STDIN_FILENO, TCSANOW, &surowy);
    errno = blad;
}

// Writes zacheta and waits for a key. On a terminal, takes one key as it is
// pressed: no line editing, no echo, and Ctrl-C is a key like any other so the
// terminal is always restored; also after the program was stopped and went
// on. The terminal is set before zacheta is written, so that a key pressed as
// soon as it shows is taken so too. What is left of a key that sends several
// bytes is discarded with the restore.
void czekajNaKlawisz(const char* zacheta)
{
    termios stary;
    if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &stary) == 0) {
        surowy = stary;
        surowy.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
        surowy.c_cc[VMIN] = 1;
        surowy.c_cc[VTIME] = 0;
        if (tcsetattr(STDIN_FILENO, TCSANOW, &surowy) == 0) {
            struct sigaction wznowienie {};
            struct sigaction dawne {};
            wznowienie.sa_handler = poWznowieniu;
            sigemptyset(&wznowienie.sa_mask);
            wznowienie.sa_flags = SA_RESTART;
            sigaction(SIGCONT, &wznowienie, &dawne);
            wypisz(zacheta);
            czytajBajt();
            // The handler goes first, so that it cannot undo the restore.
            sigaction(SIGCONT, &dawne, nullptr);
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &stary);
            return;
        }
    }
    wypisz(zacheta);
    czytajBajt();
}

} // namespace

void pauza()
{
    czekajNaKlawisz("Nacisnij dowolny klawisz, aby kontynuowac . . . ");
    wypisz("\n");
}

#endif
