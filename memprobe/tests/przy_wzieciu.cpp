// Preloaded (LD_PRELOAD) into the real program by tests of its pause, to make
// what happens to the terminal just as the pause takes it, as PRZY_WZIECIU
// says:
//
//   tlo         The first change of the terminal's settings that takes it out
//               of line mode finds the terminal's foreground given, just
//               before it, to the process group of the session's leader, as
//               when a shell's bg comes between the program's look at the
//               foreground group and that change. The terminal then refuses
//               the change with SIGTTOU.
//   eio         That change fails with EIO, as on a terminal that hangs up
//               just then, with no SIGHUP for a program that does not lead
//               its session.
//   wstrzymane  The first look at the terminal's settings finds the output
//               stopped, as by Ctrl-S pressed just then: a write answers "not
//               yet" where the output is non-blocking.
//   zatrzymanie The change that gives the terminal back at the pause's end,
//               the one that drops what is left of the input, comes with a
//               stop from outside (SIGTSTP), as when one is sent just then.
//   drugie      The first time the program holds every signal, as the pause
//               does to give the terminal back at a stop, a second stop from
//               outside (SIGTSTP) comes just before, as when kill -TSTP is
//               sent twice in a row.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <termios.h>
#include <unistd.h>

namespace {

bool tryb(const char* nazwa)
{
    const char* t = std::getenv("PRZY_WZIECIU");
    return t != nullptr && std::strcmp(t, nazwa) == 0;
}

bool zrobione = false;

} // namespace

extern "C" int tcsetattr(int fd, int kiedy, const termios* ustawienia) noexcept
{
    using Tcsetattr = int (*)(int, int, const termios*);
    static const auto prawdziwy = reinterpret_cast<Tcsetattr>(dlsym(RTLD_NEXT, "tcsetattr"));
    if (kiedy == TCSAFLUSH && tryb("zatrzymanie"))
        raise(SIGTSTP);
    if (!zrobione && (ustawienia->c_lflag & ICANON) == 0) {
        if (tryb("tlo")) {
            zrobione = true;
            tcsetpgrp(fd, getsid(0));
        } else if (tryb("eio")) {
            zrobione = true;
            errno = EIO;
            return -1;
        }
    }
    return prawdziwy(fd, kiedy, ustawienia);
}

extern "C" int sigprocmask(int jak, const sigset_t* zbior, sigset_t* dawny) noexcept
{
    using Sigprocmask = int (*)(int, const sigset_t*, sigset_t*);
    static const auto prawdziwy = reinterpret_cast<Sigprocmask>(dlsym(RTLD_NEXT, "sigprocmask"));
    static bool drugie = false;
    if (!drugie && jak == SIG_BLOCK && zbior != nullptr && sigismember(zbior, SIGTERM) == 1 && tryb("drugie")) {
        drugie = true;
        raise(SIGTSTP);
    }
    return prawdziwy(jak, zbior, dawny);
}

extern "C" int tcgetattr(int fd, termios* ustawienia) noexcept
{
    using Tcgetattr = int (*)(int, termios*);
    static const auto prawdziwy = reinterpret_cast<Tcgetattr>(dlsym(RTLD_NEXT, "tcgetattr"));
    if (!zrobione && tryb("wstrzymane")) {
        zrobione = true;
        tcflow(STDOUT_FILENO, TCOOFF);
    }
    return prawdziwy(fd, ustawienia);
}
