#ifndef MEMPROBE_TESTS_RAPORT_H
#define MEMPROBE_TESTS_RAPORT_H

#include <string>

// The pause's prompt, and all that the pause writes when one key ends it.
extern const char* const zacheta;
extern const std::string pauzaTekst;

// The line for a size granted, and for the size refused.
std::string przyznany(int mb);
std::string odmowa(int mb);

// The lines for every size granted, up to ostatnia MiB.
std::string przyznane(int ostatnia);

// The report of a probe granted every size up to ostatnia MiB and refused the
// next, or, from 2000 up, granted the whole range.
std::string raport(int ostatnia);

#endif
