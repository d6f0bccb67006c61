#ifndef MEMPROBE_WYJSCIE_H
#define MEMPROBE_WYJSCIE_H

#include <cstddef>

// Sends text to standard output at once, in one write call of the platform's
// where it takes the whole of it, so that each line of the report reaches a
// reader as soon as it is found. An output that takes nothing for now, as a
// full non-blocking pipe or a terminal stopped with Ctrl-S, is waited for; any
// other failure drops the text, as the report ignores a failed write.
void wypisz(const char* tekst);

#ifndef _WIN32

// What one write call made of a text: a part of it sent, none where a signal
// came first; nothing, since the output can take nothing yet; or a failure,
// after which the text is dropped.
enum class Zapis { wyslano, nieTeraz, blad };

// Sends as much of the dlugosc bytes at tekst as the output takes in one
// write call, and moves tekst and dlugosc past what it took. The pause's
// prompt goes so, with its own wait in between.
Zapis wyslij(const char*& tekst, std::size_t& dlugosc);

#endif

#endif
