// Runs the built memprobe as a child process and checks its report: on a
// pretended free store (udawana_pamiec.cpp), whose report is known on any
// machine; on outputs that cannot take it at once, or at all; and on the real
// free store, under address-space limits, where this machine grants what the
// test needs.
#include "gniazdo.h"
#include "klawiatura.h"
#include "pelna_rura.h"
#include "proces.h"
#include "raport.h"
#include "terminal.h"
#include "udawana.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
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

// Maps blocks as the C library maps a large one, of 100 MiB, 200 MiB and so
// on up to 2000, each given back at once and never touched, as the probe asks
// for them; returns the largest granted, in MiB.
int mapujBloki()
{
    int przyznany = 0;
    for (int mb = 100; mb <= 2000; mb += 100) {
        const std::size_t rozmiar = static_cast<std::size_t>(mb) * MiB;
        void* blok = mmap(nullptr, rozmiar, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (blok == MAP_FAILED)
            break;
        munmap(blok, rozmiar);
        przyznany = mb;
    }
    return przyznany;
}

// The largest block, in steps of 100 MiB up to 2000, that the real free store
// grants on this machine, under the limits the tests run with.
int najwiekszyBlokMb()
{
    static const int najwiekszy = mapujBloki();
    return najwiekszy;
}

// Whether a process here is held to an address-space limit of mib MiB: a
// block above it, granted to it before, is refused under it. Both are asked
// in one child, so that a refusal that has some other cause, such as a limit
// from outside around an emulator that keeps this one for itself, is not
// taken for the limit's.
bool limitDziala(rlim_t mib)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const std::size_t rozmiar = (mib + 100) * MiB;
        void* blok = mmap(nullptr, rozmiar, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (blok == MAP_FAILED)
            _exit(1);
        munmap(blok, rozmiar);
        const rlimit r{mib * MiB, mib * MiB};
        if (setrlimit(RLIMIT_AS, &r) != 0)
            _exit(2);
        _exit(mmap(nullptr, rozmiar, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) == MAP_FAILED ? 0 : 1);
    }
    int stan;
    return pid > 0 && waitpid(pid, &stan, 0) == pid && WIFEXITED(stan) && WEXITSTATUS(stan) == 0;
}

// The peak resident memory, in KiB, of a process that maps the probe's blocks
// untouched and gives each back at once: this test's own pages, which it
// starts with, and whatever the machine keeps for blocks never touched.
long szczytBezDotykaniaKiB()
{
    const pid_t pid = fork();
    if (pid == 0) {
        mapujBloki();
        _exit(0);
    }
    int stan;
    rusage r{};
    if (pid < 0 || wait4(pid, &stan, 0, &r) != pid)
        return -1;
    return r.ru_maxrss;
}

// Runs memprobe to its end with standard input at end of input.
struct Przebieg {
    explicit Przebieg(rlim_t limit = 0)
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

// The pretended free store's limit, and the last size it grants.
struct Udawana {
    const char* mb; // null for none
    int ostatnia;
};

void PrintTo(const Udawana& u, std::ostream* os)
{
    *os << (u.mb == nullptr ? std::string("unlimited") : u.mb + std::string(" MiB"));
}

std::string nazwaUdawanej(const ::testing::TestParamInfo<Udawana>& info)
{
    return info.param.mb == nullptr ? std::string("Unlimited") : "UpTo" + std::string(info.param.mb) + "MiB";
}

// One line for each size, in order, then one refusal or the end of the range.
class MemprobeUdawanaTest : public ::testing::TestWithParam<Udawana> {};

TEST_P(MemprobeUdawanaTest, ReportsEverySizeUpToTheFirstRefusal)
{
    const UdawanaPamiec pamiec(GetParam().mb);
    const Przebieg p;
    ASSERT_TRUE(p.zero) << p.status << "\n" << p.tekst;
    EXPECT_EQ(p.tekst, raport(GetParam().ostatnia) + pauzaTekst);
}

INSTANTIATE_TEST_SUITE_P(Stores, MemprobeUdawanaTest,
                         ::testing::Values(Udawana{"0", 0}, Udawana{"1200", 1200}, Udawana{"1999", 1900},
                                           Udawana{"2000", 2000}, Udawana{nullptr, 2000}),
                         nazwaUdawanej);

// Each line is sent as it is found, in one write call, and the pause's prompt
// in one of its own: on a socket that keeps each write a message of its own,
// the report arrives one line per message, so that a reader sees each size
// while the probe goes on.
class MemprobeWierszTest : public ::testing::TestWithParam<Udawana> {};

TEST_P(MemprobeWierszTest, EachLineIsOneWriteCall)
{
    const UdawanaPamiec pamiec(GetParam().mb);
    Gniazdo gniazdo;
    ASSERT_TRUE(gniazdo.otwarte());
    const int pusty = open("/dev/null", O_RDONLY | O_CLOEXEC);
    Proces p(MEMPROBE_PATH, pusty, gniazdo.nadawca);
    close(pusty);
    gniazdo.zamknijNadawce();
    ASSERT_TRUE(p.czekaj(60));
    EXPECT_TRUE(p.zakonczonyZero()) << p.status;
    EXPECT_EQ(p.tekst, "") << "standard error";

    // Each line of the report, then the prompt, then the pause's line end.
    const std::string r = raport(GetParam().ostatnia);
    std::vector<std::string> wiersze;
    for (std::size_t i = 0, koniec; (koniec = r.find('\n', i)) != std::string::npos; i = koniec + 1)
        wiersze.push_back(r.substr(i, koniec + 1 - i));
    wiersze.push_back("Nacisnij dowolny klawisz, aby kontynuowac . . . ");
    wiersze.push_back("\n");
    EXPECT_EQ(gniazdo.odbierz(), wiersze);
}

INSTANTIATE_TEST_SUITE_P(Stores, MemprobeWierszTest, ::testing::Values(Udawana{"1200", 1200}, Udawana{nullptr, 2000}),
                         nazwaUdawanej);

// An output that takes nothing for now, as a full non-blocking pipe, is
// waited for, not given up on: once the pipe is read, the whole report and
// the prompt arrive. Meanwhile the probe makes no more than the one write call
// that found the pipe full.
TEST(MemprobeWyjscieTest, WaitsForAFullNonBlockingPipe)
{
    const UdawanaPamiec pamiec("1200");
    PelnaRura rura;
    ASSERT_TRUE(rura.otwarta());
    const int pusty = open("/dev/null", O_RDONLY | O_CLOEXEC);
    Proces p(MEMPROBE_PATH, pusty, rura.zapis);
    close(pusty);
    rura.zamknijZapis();
    EXPECT_FALSE(p.czekaj(1)) << "ended with its output full";
    const std::optional<Wywolania> wywolania = p.wywolania();
    if (wywolania) {
        EXPECT_LE(wywolania->zapisy, 2) << "write calls in a second of a full output";
    }
    const std::string tekst = rura.odczytaj();
    ASSERT_TRUE(p.czekaj(10)) << "still running with its output read";
    EXPECT_TRUE(p.zakonczonyZero()) << p.status;
    EXPECT_EQ(p.tekst, "") << "standard error";
    EXPECT_EQ(tekst, raport(1200) + pauzaTekst);
    if (!wywolania)
        GTEST_SKIP() << "the kernel keeps no count of a process's write calls here (/proc/PID/io): "
                        "whether the probe waited without spinning is not checked";
}

// A person who presses Ctrl-S stops a terminal's output, which a terminal
// left non-blocking answers with "not yet": the report waits until Ctrl-Q,
// then arrives whole, with the prompt, and the pause still takes its key.
TEST(MemprobeWyjscieTest, WaitsForATerminalStoppedWithCtrlS)
{
    const UdawanaPamiec pamiec("1200");
    Klawiatura klawiatura(Klawiatura::terminal);
    ASSERT_TRUE(klawiatura.otwarta());
    ASSERT_EQ(write(klawiatura.klawisze, "\x13", 1), 1);
    ASSERT_TRUE(wstrzymany(klawiatura.wejscie)) << "Ctrl-S did not stop the terminal's output";
    Proces p(MEMPROBE_PATH, klawiatura.pty);
    EXPECT_FALSE(p.czytajDo("\n", 2)) << "shown while the output is stopped:\n" << p.tekst;
    const std::optional<Wywolania> wywolania = p.wywolania();
    if (wywolania) {
        EXPECT_LE(wywolania->zapisy, 2) << "write calls in two seconds of a stopped output";
    }
    ASSERT_EQ(write(klawiatura.klawisze, "\x11", 1), 1);
    ASSERT_TRUE(p.czytajDo("kontynuowac . . . ", 10)) << "after Ctrl-Q, not on screen:\n" << p.tekst;
    ASSERT_EQ(write(klawiatura.klawisze, "k", 1), 1);
    ASSERT_TRUE(p.czekaj(10)) << "still waiting after the key";
    EXPECT_TRUE(p.zakonczonyZero()) << p.status;
    EXPECT_EQ(p.tekst, naTerminalu(raport(1200) + pauzaTekst));
}

// A closed standard output, or one that is full, loses the report but not
// the run: the probe goes to its end at once, makes no more attempts, and
// ends with status 0, quietly.
class MemprobeBezWyjsciaTest : public ::testing::TestWithParam<const char*> {};

TEST_P(MemprobeBezWyjsciaTest, EndsAtOnceWhenNothingCanBeWritten)
{
    const std::string cel = GetParam();
    const int wyjscie = cel == "closed" ? -1 : open(cel.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_TRUE(cel == "closed" || wyjscie >= 0) << cel;
    const UdawanaPamiec pamiec("1200");
    const int pusty = open("/dev/null", O_RDONLY | O_CLOEXEC);
    Proces p(MEMPROBE_PATH, pusty, wyjscie);
    close(pusty);
    if (wyjscie >= 0)
        close(wyjscie);
    ASSERT_TRUE(p.czekaj(10)) << "still running";
    EXPECT_TRUE(p.zakonczonyZero()) << p.status;
    EXPECT_EQ(p.tekst, "") << "standard error";
}

INSTANTIATE_TEST_SUITE_P(Outputs, MemprobeBezWyjsciaTest, ::testing::Values("closed", "/dev/full"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return info.index == 0 ? std::string("Closed") : std::string("DevFull");
                         });

// The real free store under an address-space limit of the test's own.
struct Limit {
    rlim_t mib;   // address-space limit
    int ostatnia; // last size granted under it, in MiB
};

void PrintTo(const Limit& l, std::ostream* os) { *os << l.mib << "MiB"; }

class MemprobeLimitTest : public ::testing::TestWithParam<Limit> {};

TEST_P(MemprobeLimitTest, ReportsTheFirstRefusedSize)
{
#ifdef MEMPROBE_ASAN
    GTEST_SKIP() << "AddressSanitizer cannot start under an address-space limit";
#endif
    const Limit l = GetParam();
    rlimit r{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &r), 0);
    if (r.rlim_max != RLIM_INFINITY && r.rlim_max < l.mib * MiB)
        GTEST_SKIP() << "the address space is limited to " << r.rlim_max / MiB << " MiB here, below this test's "
                     << l.mib << " MiB; this machine grants a block of " << najwiekszyBlokMb() << " MiB at most";
    if (najwiekszyBlokMb() < l.ostatnia)
        GTEST_SKIP() << "this machine grants a block of " << najwiekszyBlokMb() << " MiB at most, and this test needs "
                     << l.ostatnia << " MiB";
    if (!limitDziala(l.mib))
        GTEST_SKIP() << "the address-space limit is not applied here: a block above a limit of " << l.mib
                     << " MiB was refused without the limit, or granted under it";
    const Przebieg p(l.mib * MiB);
    ASSERT_TRUE(p.zero) << p.status;
    EXPECT_EQ(p.tekst, raport(l.ostatnia) + pauzaTekst);
}

// A little above N x 100 MiB grants N x 100 MiB; the program itself needs a few MiB.
INSTANTIATE_TEST_SUITE_P(Limits, MemprobeLimitTest,
                         ::testing::Values(Limit{50, 0}, Limit{99, 0}, Limit{150, 100}, Limit{230, 200},
                                           Limit{550, 500}, Limit{1250, 1200}, Limit{1950, 1900}));

TEST(MemprobeTest, StopsAtTheTopOfTheRangeOnTheRealFreeStore)
{
    if (najwiekszyBlokMb() < 2000)
        GTEST_SKIP() << "this machine grants a block of " << najwiekszyBlokMb()
                     << " MiB at most: the real free store cannot reach 2000 MiB here";
    const Przebieg p;
    ASSERT_TRUE(p.zero) << p.status;
    EXPECT_EQ(p.tekst, raport(2000) + pauzaTekst);
}

// However far the real free store lets the probe go, the blocks it is granted
// never become resident.
TEST(MemprobeTest, NeverTouchesItsBlocks)
{
#ifdef MEMPROBE_ASAN
    GTEST_SKIP() << "AddressSanitizer's own bookkeeping touches the blocks";
#endif
    const long granicaKiB = 20 * 1024;
    if (najwiekszyBlokMb() < 100)
        GTEST_SKIP() << "this machine grants no block of 100 MiB";
    const long bezDotykania = szczytBezDotykaniaKiB();
    if (bezDotykania >= granicaKiB)
        GTEST_SKIP() << "a process that maps the same blocks untouched already peaks above the bound here: "
                     << bezDotykania << " KiB of resident memory, against " << granicaKiB << " KiB";
    const Przebieg p;
    ASSERT_TRUE(p.zero) << p.status;
    EXPECT_NE(p.tekst.find("udalo sie:100 MB\n"), std::string::npos) << p.tekst;
    EXPECT_LT(p.szczytRssKiB, granicaKiB) << "peak resident memory in KiB";
}

} // namespace
