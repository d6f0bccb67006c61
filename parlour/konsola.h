#ifndef PARLOUR_KONSOLA_H
#define PARLOUR_KONSOLA_H

#include <cstddef>

// Sends text to standard output at once, with no buffer in between: one write
// call of the platform's for the whole of it, so that a line or a prompt
// reaches the terminal or the pipe in one piece. A write to a pipe whose reader
// has gone raises SIGPIPE, which ends the program at once, quietly, as it ends
// any program that writes to a pipe; any other failure, such as a closed or a
// full output, drops the text.
void naKonsole(const char* tekst, std::size_t dlugosc);

#endif
