#ifndef PARLOUR_KONSOLA_H
#define PARLOUR_KONSOLA_H

#include <cstddef>

// Sends text to standard output at once, with no buffer in between: one write
// call of the platform's for the whole of it, so that a line or a prompt
// reaches the terminal or the pipe in one piece. An output that takes nothing
// for now, as a non-blocking one that is full, is waited for. A write to a
// pipe whose reader has gone raises SIGPIPE, which ends the program at once,
// quietly, as it ends any program that writes to a pipe; any other failure,
// such as a closed or a full device, drops the text.
void naKonsole(const char* tekst, std::size_t dlugosc);

// Reads what standard input has, up to ile bytes and at least one, into
// bufor, waiting until something comes; returns how many bytes it read, or 0
// at the end of input or on an error. Input that has not come yet is waited
// for, also when standard input is non-blocking, or a terminal out of line
// mode with MIN 0.
std::size_t zKonsoli(char* bufor, std::size_t ile);

#endif
