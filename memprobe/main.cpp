// Finds, in steps of 100 MiB, the largest single block the free store grants:
// each size is one fresh request, released at once and never touched. Reports
// every granted size and the first refused one, then waits for a key.
#include "pauza.h"
#include "wyjscie.h"

#include <climits>
#include <cstdio>
#include <new>

namespace {

// One line of the report: tekst, the size in MiB and " MB", sent as it is
// found. It is formed in an array of its own, since the free store may be
// short just then.
void wiersz(const char* tekst, int mb)
{
    char linia[64];
    std::snprintf(linia, sizeof linia, "%s%d MB\n", tekst, mb);
    wypisz(linia);
}

} // namespace

int main()
{
    const int mega = 1048576;
    const int step = 100 * mega;
    bool lol = true;
    int size = step;
    // An allocation whose result is never used may be left out by the
    // optimizer. Storing the result in a volatile object and freeing what is
    // read back from it makes every request and release really happen.
    char* volatile buf = nullptr;

    while (lol) {
        try {
            buf = new char[size];
            delete[] buf;
        } catch (const std::bad_alloc&) {
            wiersz("NIE UDALO SIE: ", size / mega);
            lol = false;
        }
        if (lol) {
            wiersz("       udalo sie:", size / mega);
            if (size > INT_MAX - step) {
                // The next size does not fit in an int: the range ends here,
                // and since nothing was refused no refusal is reported.
                wiersz("KONIEC ZAKRESU: ", size / mega);
                lol = false;
            } else {
                size += step;
            }
        }
    }
    pauza();
    return 0;
}
