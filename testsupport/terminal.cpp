/*
 * Opens pseudo-terminal pairs for tests, and compares, changes and probes terminal settings. A
 * Terminal owns both descriptors and closes them when destroyed. If any step of opening fails,
 * slave stays at -1, which otwarty reports and tylkoWyjscie checks first.
 */
#include "terminal.h"

#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

std::string naTerminalu(std::string tekst)
{
    // Stepping by 2 passes the inserted pair: in "a\nb" the match at 1 becomes CR LF, and the
    // search resumes at 3, not at the same LF.
    for (std::string::size_type i = 0; (i = tekst.find('\n', i)) != std::string::npos; i += 2)
        tekst.replace(i, 1, "\r\n");
    return tekst;
}

bool takieSameUstawienia(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

bool wstrzymany(int terminal)
{
    for (int i = 0; i < 1000; ++i) {
        pollfd p{terminal, POLLOUT, 0};
        // A poll result of 0 means the terminal can't take output now.
        if (poll(&p, 1, 0) == 0)
            return true;
        usleep(10000);
    }
    return false;
}

bool tylkoWyjscie(const Terminal& terminal, bool nieblokujacy)
{
    termios t;
    if (!terminal.otwarty() || tcgetattr(terminal.slave, &t) != 0)
        return false;
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    const int flagi = fcntl(terminal.slave, F_GETFL);
    return tcsetattr(terminal.slave, TCSANOW, &t) == 0 && flagi >= 0 &&
           (!nieblokujacy || fcntl(terminal.slave, F_SETFL, flagi | O_NONBLOCK) == 0);
}

Terminal::Terminal(bool otworz)
{
    if (!otworz)
        return;
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        return;
    const char* nazwa = ptsname(master);
    if (nazwa != nullptr)
        slave = open(nazwa, O_RDWR | O_NOCTTY | O_CLOEXEC);
}

Terminal::~Terminal()
{
    if (slave >= 0)
        close(slave);
    zamknijMaster();
}

void Terminal::zamknijMaster()
{
    if (master >= 0)
        close(master);
    // The destructor calls this again, and -1 keeps it from closing a number that may since have
    // been reused.
    master = -1;
}

bool Terminal::otwarty() const { return master >= 0 && slave >= 0; }
