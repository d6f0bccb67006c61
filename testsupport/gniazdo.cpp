/*
 * Makes a connected socket pair and drains the receiving end without blocking, one string per
 * message; if the pair cannot be made both ends stay -1, which otwarte reports.
 */
#include "gniazdo.h"

#include <cstddef>

#include <sys/socket.h>
#include <unistd.h>

Gniazdo::Gniazdo()
{
    int pary[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pary) == 0) {
        odbiorca = pary[0];
        nadawca = pary[1];
    }
}

Gniazdo::~Gniazdo()
{
    zamknijNadawce();
    if (odbiorca >= 0)
        close(odbiorca);
}

bool Gniazdo::otwarte() const { return odbiorca >= 0 && nadawca >= 0; }

void Gniazdo::zamknijNadawce()
{
    if (nadawca >= 0)
        close(nadawca);
    // With -1 here a second call, such as the destructor's, does not close a number that has been
    // reused since.
    nadawca = -1;
}

std::vector<std::string> Gniazdo::odbierz()
{
    std::vector<std::string> wiadomosci;
    char bufor[4096];
    ssize_t n;
    while ((n = recv(odbiorca, bufor, sizeof bufor, MSG_DONTWAIT)) > 0)
        wiadomosci.emplace_back(bufor, static_cast<std::size_t>(n));
    return wiadomosci;
}
