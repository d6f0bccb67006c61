#ifndef MEMPROBE_WYJSCIE_H
#define MEMPROBE_WYJSCIE_H

// Sends text to standard output at once, in one write call of the platform's
// where it takes the whole of it, so that each line of the report reaches a
// reader as soon as it is found. An output that takes nothing for now, as a
// full non-blocking pipe or a terminal stopped with Ctrl-S, is waited for; any
// other failure drops the text, as the report ignores a failed write.
void wypisz(const char* tekst);

#endif
