/*
 * Builds the text expected of a probe, one line for each 100 MB step.
 */
#include "raport.h"

const char* const zacheta = "Nacisnij dowolny klawisz, aby kontynuowac . . . ";
const std::string pauzaTekst = std::string(zacheta) + "\n";

std::string przyznany(int mb) { return "       udalo sie:" + std::to_string(mb) + " MB\n"; }

std::string odmowa(int mb) { return "NIE UDALO SIE: " + std::to_string(mb) + " MB\n"; }

std::string przyznane(int ostatnia)
{
    std::string r;
    for (int mb = 100; mb <= ostatnia; mb += 100)
        r += przyznany(mb);
    return r;
}

std::string raport(int ostatnia)
{
    // With 1300, thirteen granted lines precede a refusal at 1400; with 0, the refusal at 100
    // stands alone.
    return ostatnia >= 2000 ? przyznane(2000) + "KONIEC ZAKRESU: 2000 MB\n" : przyznane(ostatnia) + odmowa(ostatnia + 100);
}
