#include "konsola.h"

#ifdef _WIN32

#include <cstdio>

// The C library's text mode turns each line end into CR LF, as a Windows
// console expects; the flush sends the text on in one write.
void naKonsole(const char* tekst, std::size_t dlugosc)
{
    std::fwrite(tekst, 1, dlugosc, stdout);
    std::fflush(stdout);
}

// One character at a time, as the C library gives it: the console then hands
// over a line as soon as Enter is pressed, and Ctrl-Z at its start ends it.
std::size_t zKonsoli(char* bufor, std::size_t)
{
    const int c = std::getchar();
    if (c == EOF)
        return 0;
    bufor[0] = static_cast<char>(c);
    return 1;
}

#else

#include <cerrno>

#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Whether a call on plik that failed should be made again: it was
// interrupted, or plik, left non-blocking by a parent or by an earlier program
// on the same terminal, answered "not yet" and has become ready for zdarzenie.
// The flags are left as they are, since every process that shares the file
// sees them.
bool ponow(int plik, short zdarzenie)
{
    if (errno == EINTR)
        return true;
    if (errno != EAGAIN && errno != EWOULDBLOCK)
        return false;
    pollfd p{plik, zdarzenie, 0};
    return poll(&p, 1, -1) >= 0 || errno == EINTR;
}

// Whether a read of standard input that gave nothing means only that nothing
// has come yet; if so, waits until something has. A terminal out of line
// mode with MIN 0, as a program that died in that mode leaves it, gives
// nothing where nothing has been typed: its end is a hang-up. Anywhere else a
// read of nothing is the end.
bool nicJeszcze()
{
    termios t;
    if (tcgetattr(STDIN_FILENO, &t) != 0 || (t.c_lflag & ICANON) || t.c_cc[VMIN] != 0)
        return false;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    while (poll(&p, 1, -1) < 0) {
        if (errno != EINTR)
            return false;
    }
    return !(p.revents & (POLLHUP | POLLERR | POLLNVAL));
}

} // namespace

// Only an interrupted or a partial write, or one that must wait, makes another
// call; any other failure drops the rest.
void naKonsole(const char* tekst, std::size_t dlugosc)
{
    while (dlugosc > 0) {
        const ssize_t n = write(STDOUT_FILENO, tekst, dlugosc);
        if (n < 0 && ponow(STDOUT_FILENO, POLLOUT))
            continue;
        if (n <= 0)
            return;
        tekst += n;
        dlugosc -= static_cast<std::size_t>(n);
    }
}

std::size_t zKonsoli(char* bufor, std::size_t ile)
{
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, bufor, ile);
        if (n > 0)
            return static_cast<std::size_t>(n);
        if (n == 0 ? !nicJeszcze() : !ponow(STDIN_FILENO, POLLIN))
            return 0;
    }
}

#endif
