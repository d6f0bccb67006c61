// Runs the built memprobe as a child process: under address-space limits, with
// standard input at its end, on a pipe and on a pseudo-terminal.
#include "gniazdo.h"
#include "proces.h"
#include "terminal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define MEMPROBE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MEMPROBE_ASAN 1
#endif
#endif

namespace {

const rlim_t MiB = 1024 * 1024;
const char* const pauzaTekst = "Nacisnij dowolny klawisz, aby kontynuowac . . . \n";

// The line for a size granted.
std::string przyznany(int mb) { return "       udalo sie:" + std::to_string(mb) + " MB\n"; }

// The lines for every size granted, up to ostatnia MiB.
std::string przyznane(int ostatnia)
{
    std::string r;
    for (int mb = 100; mb <= ostatnia; mb += 100)
        r += przyznany(mb);
    return r;
}

// Runs memprobe to its end with standard input at end of input.
struct Przebieg {
    explicit Przebieg(rlim_t limit)
    {
        const int pusty = open("/dev/null", O_RDONLY | O_CLOEXEC);
        Proces p(MEMPROBE_PATH, pusty, limit);
        close(pusty);
        p.czekaj(60);
        zero = p.zakonczonyZero();
        status = p.status;
        tekst = p.tekst;
        szczytRssKiB = p.zuzycie.ru_maxrss;
    }

    bool zero;  // ended by itself, with status 0
    int status; // as from waitpid, -1 if it did not end
    std::string tekst;
    long szczytRssKiB;
};

struct Limit {
    rlim_t mib;      // address-space limit
    int ostatnia;    // last size granted under it, in MiB
};

void PrintTo(const Limit& l, std::ostream* os) { *os << l.mib << "MiB"; }

class MemprobeLimitTest : public ::testing::TestWithParam<Limit> {};

TEST_P(MemprobeLimitTest, ReportsTheFirstRefusedSize)
{
#ifdef MEMPROBE_ASAN
    GTEST_SKIP() << "AddressSanitizer cannot start under an address-space limit";
#endif
    const int ostatnia = GetParam().ostatnia;
    const Przebieg p(GetParam().mib * MiB);
    ASSERT_TRUE(p.zero) << p.status;
    EXPECT_EQ(p.tekst, przyznane(ostatnia) + "NIE UDALO SIE: " + std::to_string(ostatnia + 100) + " MB\n" + pauzaTekst);
}

// A little above N x 100 MiB grants N x 100 MiB; the program itself needs a few MiB.
INSTANTIATE_TEST_SUITE_P(Limits, MemprobeLimitTest,
                         ::testing::Values(Limit{50, 0}, Limit{99, 0}, Limit{150, 100}, Limit{230, 200},
                                           Limit{550, 500}, Limit{1250, 1200}, Limit{1950, 1900}));

TEST(MemprobeTest, StopsAtTheTopOfTheRangeWithoutARefusal)
{
    const Przebieg p(0);
    ASSERT_TRUE(p.zero) << p.status;
    EXPECT_EQ(p.tekst, przyznane(2000) + "KONIEC ZAKRESU: 2000 MB\n" + pauzaTekst);
}

TEST(MemprobeTest, NeverTouchesItsBlocks)
{
#ifdef MEMPROBE_ASAN
    GTEST_SKIP() << "AddressSanitizer's own bookkeeping touches the blocks";
#endif
    const Przebieg p(0);
    ASSERT_TRUE(p.zero) << p.status;
    EXPECT_NE(p.tekst.find("udalo sie:2000 MB"), std::string::npos);
    EXPECT_LT(p.szczytRssKiB, 20 * 1024) << "peak resident memory in KiB";
}

// Each line is sent as it is found, in one write call, and the pause's prompt
// in one of its own: on a socket that keeps each write a message of its own,
// the report arrives one line per message, so that a reader sees each size
// while the probe goes on.
TEST(MemprobeTest, EachLineIsOneWriteCall)
{
    Gniazdo gniazdo;
    ASSERT_TRUE(gniazdo.otwarte());
    const int pusty = open("/dev/null", O_RDONLY | O_CLOEXEC);
    Proces p(MEMPROBE_PATH, pusty, gniazdo.nadawca);
    close(pusty);
    gniazdo.zamknijNadawce();
    ASSERT_TRUE(p.czekaj(60));
    EXPECT_TRUE(p.zakonczonyZero()) << p.status;
    EXPECT_EQ(p.tekst, "") << "standard error";

    std::vector<std::string> wiersze;
    for (int mb = 100; mb <= 2000; mb += 100)
        wiersze.push_back(przyznany(mb));
    wiersze.push_back("KONIEC ZAKRESU: 2000 MB\n");
    wiersze.push_back("Nacisnij dowolny klawisz, aby kontynuowac . . . ");
    wiersze.push_back("\n");
    EXPECT_EQ(gniazdo.odbierz(), wiersze);
}

// With standard input on a pipe, the pause lasts until one byte arrives.
TEST(MemprobePauseTest, WaitsForOneByteOnAPipe)
{
    int rura[2];
    ASSERT_EQ(pipe2(rura, O_CLOEXEC), 0);
    Proces p(MEMPROBE_PATH, rura[0]);
    close(rura[0]);
    ASSERT_TRUE(p.czytajDo("kontynuowac . . . ", 60)) << p.tekst;
    EXPECT_FALSE(p.czekaj(0.3)) << "ended without a key";
    ASSERT_EQ(write(rura[1], "x", 1), 1);
    EXPECT_TRUE(p.czekaj(10));
    close(rura[1]);
    EXPECT_TRUE(p.zakonczonyZero()) << p.status;
}

// When standard input is closed, or cannot be read because it is a folder,
// the pause ends at once, as at the end of input.
class MemprobeBezWejsciaTest : public ::testing::TestWithParam<const char*> {};

TEST_P(MemprobeBezWejsciaTest, PauseEndsAtOnceWhenInputCannotBeRead)
{
    const std::string zrodlo = GetParam();
    const int wejscie = zrodlo == "closed" ? -1 : open(zrodlo.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_TRUE(zrodlo == "closed" || wejscie >= 0) << zrodlo;
    Proces p(MEMPROBE_PATH, wejscie);
    if (wejscie >= 0)
        close(wejscie);
    // The probe itself may take many seconds under the sanitizers.
    ASSERT_TRUE(p.czekaj(60)) << "still waiting:\n" << p.tekst;
    EXPECT_TRUE(p.zakonczonyZero()) << p.status;
    EXPECT_EQ(p.tekst, przyznane(2000) + "KONIEC ZAKRESU: 2000 MB\n" + pauzaTekst);
}

INSTANTIATE_TEST_SUITE_P(Inputs, MemprobeBezWejsciaTest, ::testing::Values("closed", "/"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return info.index == 0 ? std::string("Closed") : std::string("Folder");
                         });

// On a terminal one key ends the pause: no Enter, no echo, settings restored,
// and the rest of a key that sends several bytes is not left for the shell.
class MemprobeTerminalTest : public ::testing::TestWithParam<std::string> {};

TEST_P(MemprobeTerminalTest, OneKeyEndsThePause)
{
    const Terminal terminal;
    ASSERT_TRUE(terminal.otwarty());
    const int master = terminal.master;
    const int slave = terminal.slave;
    termios przed;
    ASSERT_EQ(tcgetattr(slave, &przed), 0);
    ASSERT_TRUE((przed.c_lflag & ICANON) && (przed.c_lflag & ECHO));

    // The terminal is standard input only; the report goes to a pipe.
    Proces p(MEMPROBE_PATH, slave);
    ASSERT_TRUE(p.czytajDo("kontynuowac . . . ", 60)) << p.tekst;
    EXPECT_FALSE(p.czekaj(0.3)) << "ended without a key";
    termios wTrakcie;
    ASSERT_EQ(tcgetattr(slave, &wTrakcie), 0);
    EXPECT_FALSE(wTrakcie.c_lflag & (ICANON | ECHO));

    const std::string& klawisz = GetParam();
    ASSERT_EQ(write(master, klawisz.data(), klawisz.size()), static_cast<ssize_t>(klawisz.size()));
    ASSERT_TRUE(p.czekaj(10)) << "still waiting after the key";
    EXPECT_TRUE(p.zakonczonyZero()) << p.status;
    EXPECT_EQ(p.tekst.substr(p.tekst.size() - 2), " \n");

    termios po;
    ASSERT_EQ(tcgetattr(slave, &po), 0);
    EXPECT_EQ(po.c_lflag, przed.c_lflag);
    pollfd echo{master, POLLIN, 0};
    EXPECT_EQ(poll(&echo, 1, 100), 0) << "the key was echoed";
    pollfd reszta{slave, POLLIN, 0};
    EXPECT_EQ(poll(&reszta, 1, 0), 0) << "part of the key was left unread";
}

INSTANTIATE_TEST_SUITE_P(Keys, MemprobeTerminalTest,
                         ::testing::Values("k", "\x03", "\x1b[A"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.index == 0 ? "Letter" : info.index == 1 ? "CtrlC" : "ArrowKey";
                         });

} // namespace
