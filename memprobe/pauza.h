#ifndef MEMPROBE_PAUZA_H
#define MEMPROBE_PAUZA_H

// Waits for a key press before the program ends. On Windows this is the command
// interpreter's PAUSE. Elsewhere the program writes the same kind of prompt and
// waits itself: where the prompt shows on the terminal the key comes from, for
// one key (no Enter, no echo, the terminal given back as it was however the
// pause ends and while the program is stopped, and left alone while it is in
// the background); where the output goes elsewhere, for a line, the terminal
// left alone; for one byte where the input is no terminal; and not at all once
// standard input has ended.
void pauza();

#endif
