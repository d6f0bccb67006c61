// A free store for memprobe's tests, preloaded into the real program
// (LD_PRELOAD), so that its whole report is known on any machine, whatever
// memory the machine has. It grants each block of a MiB or more up to the size
// in MiB that UDAWANA_PAMIEC_MB gives, and every size if it gives none, without
// taking memory or address space: the probe never touches a block. A larger
// request is refused with bad_alloc, as the real free store refuses. Smaller
// requests, the C++ library's own, are the C library's.
//
// The probe asks for whole MiB, and holds one block at a time: a block of a
// MiB or more that is not a whole number of MiB, or a second block asked for
// while one is held, stops the program with a line on standard error.
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

const std::size_t MiB = 1024 * 1024;
const std::size_t bezGranicy = std::numeric_limits<std::size_t>::max();

// The address handed out for every block granted.
char udawanyBlok;
bool wydany = false;

// The largest block granted, in bytes.
std::size_t granica()
{
    const char* mb = std::getenv("UDAWANA_PAMIEC_MB");
    if (mb == nullptr)
        return bezGranicy;
    errno = 0;
    char* koniec = nullptr;
    const unsigned long long wartosc = std::strtoull(mb, &koniec, 10);
    if (*mb == '\0' || *koniec != '\0' || errno != 0 || wartosc > bezGranicy / MiB) {
        std::fprintf(stderr, "udawana_pamiec: UDAWANA_PAMIEC_MB=%s is not a number of MiB\n", mb);
        std::abort();
    }
    return static_cast<std::size_t>(wartosc) * MiB;
}

} // namespace

void* operator new[](std::size_t rozmiar)
{
    if (rozmiar < MiB) {
        void* blok = std::malloc(rozmiar == 0 ? 1 : rozmiar);
        if (blok == nullptr)
            throw std::bad_alloc();
        return blok;
    }
    if (rozmiar % MiB != 0) {
        std::fprintf(stderr, "udawana_pamiec: a block of %zu bytes asked for, not a whole number of MiB\n", rozmiar);
        std::abort();
    }
    if (rozmiar > granica())
        throw std::bad_alloc();
    if (wydany) {
        std::fputs("udawana_pamiec: a second block asked for while one is held\n", stderr);
        std::abort();
    }
    wydany = true;
    return &udawanyBlok;
}

void operator delete[](void* blok) noexcept
{
    if (blok == &udawanyBlok)
        wydany = false;
    else
        std::free(blok);
}

void operator delete[](void* blok, std::size_t) noexcept { operator delete[](blok); }
