// naKonsole's write loop on writes that do not take the whole text at once.
// This test program has a write of its own, which the loop calls in place of
// the C library's: on standard output it records each call and answers as the
// case says, and then takes whatever it is given.
#include "konsola.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

// What one call of write answers: the number of bytes taken, or -1, and what
// errno holds after it (a call that does not fail leaves it as it was).
struct Odpowiedz {
    ssize_t wynik;
    int blad;
};

std::vector<Odpowiedz> odpowiedzi; // the answers still to give, first first
std::vector<std::string> wywolania; // the text of each call

} // namespace

extern "C" ssize_t write(int plik, const void* dane, std::size_t dlugosc)
{
    if (plik != STDOUT_FILENO)
        return syscall(SYS_write, plik, dane, dlugosc);
    wywolania.emplace_back(static_cast<const char*>(dane), dlugosc);
    if (odpowiedzi.empty())
        return static_cast<ssize_t>(dlugosc);
    const Odpowiedz odpowiedz = odpowiedzi.front();
    odpowiedzi.erase(odpowiedzi.begin());
    if (odpowiedz.blad != 0)
        errno = odpowiedz.blad;
    return odpowiedz.wynik;
}

namespace {

struct Przypadek {
    const char* nazwa;
    std::vector<Odpowiedz> odpowiedzi;
    std::vector<std::string> wywolania; // what the loop must send, call by call
};

void PrintTo(const Przypadek& p, std::ostream* os) { *os << p.nazwa; }

class KonsolaTest : public ::testing::TestWithParam<Przypadek> {};

TEST_P(KonsolaTest, SendsWhatIsLeftAfterEachWrite)
{
    odpowiedzi = GetParam().odpowiedzi;
    wywolania.clear();
    naKonsole("linia\n", 6);
    EXPECT_EQ(wywolania, GetParam().wywolania);
}

INSTANTIATE_TEST_SUITE_P(Writes, KonsolaTest, ::testing::Values(
    // Interrupted by a signal before anything was written: the same again.
    Przypadek{"Interrupted", {{-1, EINTR}, {-1, EINTR}}, {"linia\n", "linia\n", "linia\n"}},
    // A part written, as when a signal comes in the middle: the rest follows.
    Przypadek{"Partial", {{2, 0}, {1, 0}}, {"linia\n", "nia\n", "ia\n"}},
    Przypadek{"PartialThenInterrupted", {{4, 0}, {-1, EINTR}}, {"linia\n", "a\n", "a\n"}},
    // Nothing written and no error, or a failure, as on a full device: the
    // line is dropped.
    Przypadek{"NothingWritten", {{0, 0}}, {"linia\n"}},
    Przypadek{"PartialThenNothing", {{3, 0}, {0, 0}}, {"linia\n", "ia\n"}},
    // errno still holds EINTR from before: it is not this call's failure.
    Przypadek{"NothingWrittenWithEintrLeftOver", {{0, EINTR}}, {"linia\n"}},
    Przypadek{"Failed", {{-1, ENOSPC}}, {"linia\n"}}),
    [](const ::testing::TestParamInfo<Przypadek>& info) { return std::string(info.param.nazwa); });

} // namespace
