// Preloaded (LD_PRELOAD) into the real program by one test of its pause: the
// first change of the terminal's settings that takes it out of line mode
// finds the terminal's foreground given, just before it, to the process
// group of the session's leader, as when a shell's bg comes between the
// program's look at the foreground group and that change. The terminal then
// stops the program (SIGTTOU) inside the change, which fails with EINTR once
// the program is continued.
#include <dlfcn.h>
#include <termios.h>
#include <unistd.h>

namespace {

bool odebrany = false;

} // namespace

extern "C" int tcsetattr(int fd, int kiedy, const termios* ustawienia) noexcept
{
    using Tcsetattr = int (*)(int, int, const termios*);
    static const auto prawdziwy = reinterpret_cast<Tcsetattr>(dlsym(RTLD_NEXT, "tcsetattr"));
    if (!odebrany && (ustawienia->c_lflag & ICANON) == 0) {
        odebrany = true;
        tcsetpgrp(fd, getsid(0));
    }
    return prawdziwy(fd, kiedy, ustawienia);
}
