// wypisz's write loop on writes that do not take the whole text at once. This
// test program has a write of its own, which the loop calls in place of the C
// library's: on standard output it records each call and answers as the case
// says, and then takes whatever it is given.
#include "wyjscie.h"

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

std::vector<Odpowiedz> odpowiedzi;  // the answers still to give, first first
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

class WyjscieTest : public ::testing::TestWithParam<Przypadek> {};

TEST_P(WyjscieTest, SendsExactlyWhatIsLeftAfterEachWrite)
{
    odpowiedzi = GetParam().odpowiedzi;
    wywolania.clear();
    wypisz("NIE UDALO SIE: 1300 MB\n");
    EXPECT_EQ(wywolania, GetParam().wywolania);
}

INSTANTIATE_TEST_SUITE_P(Writes, WyjscieTest, ::testing::Values(
    Przypadek{"Whole", {}, {"NIE UDALO SIE: 1300 MB\n"}},
    // Interrupted by a signal before anything was written: the same again.
    Przypadek{"Interrupted", {{-1, EINTR}, {-1, EINTR}},
              {"NIE UDALO SIE: 1300 MB\n", "NIE UDALO SIE: 1300 MB\n", "NIE UDALO SIE: 1300 MB\n"}},
    // A part written, as when a signal comes in the middle: the rest follows.
    Przypadek{"Partial", {{4, 0}, {11, 0}}, {"NIE UDALO SIE: 1300 MB\n", "UDALO SIE: 1300 MB\n", "1300 MB\n"}},
    Przypadek{"PartialThenInterrupted", {{15, 0}, {-1, EINTR}},
              {"NIE UDALO SIE: 1300 MB\n", "1300 MB\n", "1300 MB\n"}},
    // An output that cannot take anything yet is waited for (standard output
    // here can), then written again.
    Przypadek{"NotYet", {{-1, EAGAIN}}, {"NIE UDALO SIE: 1300 MB\n", "NIE UDALO SIE: 1300 MB\n"}},
    Przypadek{"PartialThenNotYet", {{22, 0}, {-1, EAGAIN}}, {"NIE UDALO SIE: 1300 MB\n", "\n", "\n"}},
    // Nothing written and no error, or a failure, as on a full device or a
    // closed output: the line is dropped.
    Przypadek{"NothingWritten", {{0, 0}}, {"NIE UDALO SIE: 1300 MB\n"}},
    Przypadek{"PartialThenNothing", {{4, 0}, {0, 0}}, {"NIE UDALO SIE: 1300 MB\n", "UDALO SIE: 1300 MB\n"}},
    // errno still holds EINTR from before: it is not this call's failure.
    Przypadek{"NothingWrittenWithEintrLeftOver", {{0, EINTR}}, {"NIE UDALO SIE: 1300 MB\n"}},
    Przypadek{"Failed", {{-1, ENOSPC}}, {"NIE UDALO SIE: 1300 MB\n"}},
    Przypadek{"Closed", {{-1, EBADF}}, {"NIE UDALO SIE: 1300 MB\n"}}),
    [](const ::testing::TestParamInfo<Przypadek>& info) { return std::string(info.param.nazwa); });

} // namespace
