/*
 * Changes the test's own environment, which programs started afterwards inherit.
 */
#include "udawana.h"

#include <cstdlib>

UdawanaPamiec::UdawanaPamiec(const char* mb)
{
    const char* byly = std::getenv("LD_PRELOAD");
    if (byly != nullptr)
        poprzedni = byly;
    // Put first, the library has its operator new[] found before one in a library already
    // preloaded.
    setenv("LD_PRELOAD", (UDAWANA_PAMIEC_PATH " " + poprzedni).c_str(), 1);
    if (mb != nullptr)
        setenv("UDAWANA_PAMIEC_MB", mb, 1);
}

UdawanaPamiec::~UdawanaPamiec()
{
    if (poprzedni.empty())
        unsetenv("LD_PRELOAD");
    else
        setenv("LD_PRELOAD", poprzedni.c_str(), 1);
    unsetenv("UDAWANA_PAMIEC_MB");
}
