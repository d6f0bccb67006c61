#ifndef MEMPROBE_PAUZA_H
#define MEMPROBE_PAUZA_H

// Waits for a key press before the program ends. On Windows this is the command
// interpreter's PAUSE. Elsewhere the program writes the same kind of prompt and
// waits itself: for one key on a terminal (no Enter, no echo, the terminal
// given back as it was however the pause ends and while the program is
// stopped, and left alone while it is in the background), for one byte
// otherwise, and not at all once standard input has ended.
void pauza();

#endif
