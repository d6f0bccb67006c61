#include "klawiatura.h"

#include <cstddef>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A terminal where a read gives what has been typed, or nothing once czas
// tenths of a second have passed with nothing typed; echo with Enter shown as
// a line end, or none.
bool bezCzekania(int plik, cc_t czas, bool echo)
{
    termios t;
    if (tcgetattr(plik, &t) != 0)
        return false;
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHOCTL);
    if (echo)
        t.c_lflag |= ECHO;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = czas;
    return tcsetattr(plik, TCSANOW, &t) == 0;
}

// A terminal in line mode whose MIN is 0, as a program that set it and gave
// back line mode alone leaves it.
bool liniowaMin0(int plik)
{
    termios t;
    if (tcgetattr(plik, &t) != 0)
        return false;
    t.c_cc[VMIN] = 0;
    return tcsetattr(plik, TCSANOW, &t) == 0;
}

// The flag belongs to the open file, which the program shares.
bool nieblokujace(int plik)
{
    const int f = fcntl(plik, F_GETFL);
    return f >= 0 && fcntl(plik, F_SETFL, f | O_NONBLOCK) == 0;
}

// Sets wejscie up as rodzaj says.
bool przygotuj(int wejscie, Klawiatura::Rodzaj rodzaj)
{
    switch (rodzaj) {
    case Klawiatura::rura:
    case Klawiatura::terminal:
        return nieblokujace(wejscie);
    case Klawiatura::terminalMin0:
        return bezCzekania(wejscie, 0, false);
    case Klawiatura::terminalMin0Time:
        return bezCzekania(wejscie, 5, false);
    case Klawiatura::terminalMin0Echo:
        return bezCzekania(wejscie, 0, true);
    case Klawiatura::terminalLineMin0:
        return liniowaMin0(wejscie);
    }
    return false;
}

} // namespace

const char* Klawiatura::nazwa(Rodzaj rodzaj)
{
    switch (rodzaj) {
    case rura:
        return "Pipe";
    case terminal:
        return "Terminal";
    case terminalMin0:
        return "TerminalMin0";
    case terminalMin0Time:
        return "TerminalMin0Time5";
    case terminalMin0Echo:
        return "TerminalMin0Echo";
    case terminalLineMin0:
        return "TerminalLineModeMin0";
    }
    return "";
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
    przygotowana = przygotuj(wejscie, rodzaj);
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

bool Klawiatura::liniowa() const { return rodzaj == terminal || rodzaj == terminalLineMin0; }

bool Klawiatura::echo() const { return liniowa() || rodzaj == terminalMin0Echo; }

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
    return !jestTerminalem() || (tcgetattr(wejscie, &teraz) == 0 && takieSameUstawienia(teraz, ustawienia));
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
