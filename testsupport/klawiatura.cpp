#include "klawiatura.h"

#include <cstddef>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A terminal where a read gives what has been typed, or nothing at once, and
// nothing typed is echoed.
bool bezCzekania(int plik)
{
    termios t;
    if (tcgetattr(plik, &t) != 0)
        return false;
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    return tcsetattr(plik, TCSANOW, &t) == 0;
}

// The flag belongs to the open file, which the program shares.
bool nieblokujace(int plik)
{
    const int f = fcntl(plik, F_GETFL);
    return f >= 0 && fcntl(plik, F_SETFL, f | O_NONBLOCK) == 0;
}

} // namespace

const char* Klawiatura::nazwa(Rodzaj rodzaj)
{
    return rodzaj == rura ? "Pipe" : rodzaj == terminal ? "Terminal" : "TerminalMin0";
}

Klawiatura::Klawiatura(Rodzaj rodzaj) : rodzaj(rodzaj), pty(rodzaj != rura)
{
    int rury[2];
    if (rodzaj != rura) {
        wejscie = pty.slave;
        klawisze = pty.master;
    } else if (pipe2(rury, O_CLOEXEC) == 0) {
        wejscie = rury[0];
        klawisze = rury[1];
    }
    if (wejscie < 0)
        return;
    przygotowana = rodzaj == terminalMin0 ? bezCzekania(wejscie) : nieblokujace(wejscie);
    flagi = fcntl(wejscie, F_GETFL);
    if (jestTerminalem() && tcgetattr(wejscie, &ustawienia) != 0)
        przygotowana = false;
}

Klawiatura::~Klawiatura()
{
    zamknij();
    if (rodzaj == rura && wejscie >= 0)
        close(wejscie);
}

bool Klawiatura::otwarta() const { return przygotowana && flagi >= 0 && klawisze >= 0; }

bool Klawiatura::jestTerminalem() const { return rodzaj != rura; }

void Klawiatura::zamknij()
{
    if (jestTerminalem())
        pty.zamknijMaster();
    else if (klawisze >= 0)
        close(klawisze);
    klawisze = -1;
}

bool Klawiatura::bezZmian() const
{
    if (fcntl(wejscie, F_GETFL) != flagi)
        return false;
    termios teraz;
    return !jestTerminalem() ||
           (tcgetattr(wejscie, &teraz) == 0 && teraz.c_iflag == ustawienia.c_iflag &&
            teraz.c_oflag == ustawienia.c_oflag && teraz.c_lflag == ustawienia.c_lflag &&
            std::memcmp(teraz.c_cc, ustawienia.c_cc, sizeof teraz.c_cc) == 0);
}

std::string Klawiatura::reszta()
{
    // Without waiting also where a program under test took the flag away.
    const int f = fcntl(wejscie, F_GETFL);
    fcntl(wejscie, F_SETFL, f | O_NONBLOCK);
    std::string tekst;
    char bufor[256];
    ssize_t n;
    while ((n = read(wejscie, bufor, sizeof bufor)) > 0)
        tekst.append(bufor, static_cast<std::size_t>(n));
    fcntl(wejscie, F_SETFL, f);
    return tekst;
}
