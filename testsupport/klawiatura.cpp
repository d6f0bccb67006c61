#include "klawiatura.h"

#include <fcntl.h>
#include <unistd.h>

Klawiatura::Klawiatura(Rodzaj rodzaj) : rodzaj(rodzaj), pty(rodzaj == terminal)
{
    int rury[2];
    if (rodzaj == terminal) {
        wejscie = pty.slave;
        klawisze = pty.master;
    } else if (pipe2(rury, O_CLOEXEC) == 0) {
        wejscie = rury[0];
        klawisze = rury[1];
    }
    // The flag belongs to the open file, which the program shares.
    const int flagi = wejscie >= 0 ? fcntl(wejscie, F_GETFL) : -1;
    nieblokujace = flagi >= 0 && fcntl(wejscie, F_SETFL, flagi | O_NONBLOCK) == 0;
}

Klawiatura::~Klawiatura()
{
    zamknij();
    if (rodzaj == rura && wejscie >= 0)
        close(wejscie);
}

bool Klawiatura::otwarta() const { return nieblokujace && klawisze >= 0; }

void Klawiatura::zamknij()
{
    if (rodzaj == terminal)
        pty.zamknijMaster();
    else if (klawisze >= 0)
        close(klawisze);
    klawisze = -1;
}
