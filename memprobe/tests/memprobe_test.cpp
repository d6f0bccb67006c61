// Runs the built memprobe as a child process: on a pretended free store
// (udawana_pamiec.cpp), whose report is known on any machine; on the real one,
// under address-space limits, where this machine grants what the test needs;
// and with standard input at its end, on a pipe and on a pseudo-terminal.
#include "gniazdo.h"
#include "klawiatura.h"
#include "pelna_rura.h"
#include "proces.h"
#include "terminal.h"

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
const std::string koniecZakresu = "KONIEC ZAKRESU: 2000 MB\n";

// The line for a size granted, and for the size refused.
std::string przyznany(int mb) { return "       udalo sie:" + std::to_string(mb) + " MB\n"; }
std::string odmowa(int mb) { return "NIE UDALO SIE: " + std::to_string(mb) + " MB\n"; }

// The lines for every size granted, up to ostatnia MiB.
std::string przyznane(int ostatnia)
{
    std::string r;
    for (int mb = 100; mb <= ostatnia; mb += 100)
        r += przyznany(mb);
    return r;
}

// The report of a probe granted every size up to ostatnia MiB and refused the
// next, or, from 2000 up, granted the whole range.
std::string raport(int ostatnia)
{
    return ostatnia >= 2000 ? przyznane(2000) + koniecZakresu : przyznane(ostatnia) + odmowa(ostatnia + 100);
}

// While it lives, the programs the test starts have the pretended free store,
// which grants every size up to mb MiB, or every size if mb is null.
class UdawanaPamiec {
public:
    explicit UdawanaPamiec(const char* mb = nullptr)
    {
        const char* byly = std::getenv("LD_PRELOAD");
        if (byly != nullptr)
            poprzedni = byly;
        setenv("LD_PRELOAD", (UDAWANA_PAMIEC_PATH " " + poprzedni).c_str(), 1);
        if (mb != nullptr)
            setenv("UDAWANA_PAMIEC_MB", mb, 1);
    }
    ~UdawanaPamiec()
    {
        if (poprzedni.empty())
            unsetenv("LD_PRELOAD");
        else
            setenv("LD_PRELOAD", poprzedni.c_str(), 1);
        unsetenv("UDAWANA_PAMIEC_MB");
    }

    UdawanaPamiec(const UdawanaPamiec&) = delete;
    UdawanaPamiec& operator=(const UdawanaPamiec&) = delete;

private:
    std::string poprzedni;
};

// The largest block, in steps of 100 MiB up to 2000, that the real free store
// grants on this machine, under the limits the tests run with: mapped as the
// C library maps a large block, and given back at once.
int najwiekszyBlokMb()
{
    static const int najwiekszy = [] {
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
    }();
    return najwiekszy;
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

// Whether the terminal holds back what is written to it, as once Ctrl-S has
// stopped its output. The terminal takes in a typed key in its own time, so
// this waits up to ten seconds for it.
bool wstrzymany(int terminal)
{
    for (int i = 0; i < 1000; ++i) {
        pollfd p{terminal, POLLOUT, 0};
        if (poll(&p, 1, 0) == 0)
            return true;
        usleep(10000);
    }
    return false;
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
    if (najwiekszyBlokMb() < 100)
        GTEST_SKIP() << "this machine grants no block of 100 MiB";
    const Przebieg p;
    ASSERT_TRUE(p.zero) << p.status;
    EXPECT_NE(p.tekst.find("udalo sie:100 MB\n"), std::string::npos) << p.tekst;
    EXPECT_LT(p.szczytRssKiB, 20 * 1024) << "peak resident memory in KiB";
}

// With standard input on a pipe, the pause lasts until one byte arrives.
TEST(MemprobePauseTest, WaitsForOneByteOnAPipe)
{
    const UdawanaPamiec pamiec;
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

// Standard input left non-blocking says "nothing yet" where it would wait,
// and a terminal left out of line mode with MIN 0 gives nothing. Neither is
// the end of the input: the pause waits for a key typed later, without
// spinning, takes that key, leaves the input's state as it was, and still
// ends at once at the real end.
class MemprobeNieblokujacyTest : public ::testing::TestWithParam<Klawiatura::Rodzaj> {
protected:
    // Starts the probe on the input and sees it wait at the pause, making no
    // call meanwhile: one that spins makes thousands a second, however busy
    // the machine.
    void SetUp() override
    {
        ASSERT_TRUE(klawiatura.otwarta());
        p.emplace(MEMPROBE_PATH, klawiatura.wejscie);
        ASSERT_TRUE(p->czytajDo("kontynuowac . . . ", 60)) << p->tekst;
        const std::optional<Wywolania> przed = p->wywolania();
        ASSERT_FALSE(p->czekaj(1.5)) << "the pause ended with nothing typed";
        const std::optional<Wywolania> po = p->wywolania();
        if (przed && po) {
            EXPECT_LE(po->odczyty - przed->odczyty, 2) << "read calls in a second and a half of waiting";
        }
    }

    // Sees the probe end at once after the pause, with its whole report.
    void konczySieRaportem()
    {
        ASSERT_TRUE(p->czekaj(5)) << "still waiting";
        EXPECT_TRUE(p->zakonczonyZero()) << p->status;
        EXPECT_EQ(p->tekst, raport(2000) + pauzaTekst);
    }

    const UdawanaPamiec pamiec;
    Klawiatura klawiatura{GetParam()};
    std::optional<Proces> p;
};

// The key is read, not left for whoever reads the input next: on a pipe the
// byte after it stays there, and on a terminal what follows the key goes with
// the restore. Where the kernel keeps no count of calls, processor time tells
// a spinning reader, which spends most of the wait, from one that sleeps in
// poll.
TEST_P(MemprobeNieblokujacyTest, WaitsForAKeyTypedLater)
{
    ASSERT_EQ(write(klawiatura.klawisze, "kx", 2), 2);
    konczySieRaportem();
    EXPECT_LT(p->sekundyProcesora(), 0.25) << "processor seconds, most of them spent waiting";
    EXPECT_TRUE(klawiatura.bezZmian()) << "the input's flags or settings were changed";
    EXPECT_EQ(klawiatura.reszta(), klawiatura.jestTerminalem() ? "" : "x");
}

// The end of input: the pipe's writer closes, or the terminal hangs up.
TEST_P(MemprobeNieblokujacyTest, EndsAtOnceAtTheEndOfInput)
{
    klawiatura.zamknij();
    konczySieRaportem();
}

INSTANTIATE_TEST_SUITE_P(Inputs, MemprobeNieblokujacyTest,
                         ::testing::Values(Klawiatura::rura, Klawiatura::terminal, Klawiatura::terminalMin0),
                         [](const ::testing::TestParamInfo<Klawiatura::Rodzaj>& info) {
                             return std::string(Klawiatura::nazwa(info.param));
                         });

// Stopped from outside while it waits, and let go on (kill -STOP, then fg in
// a shell, which puts the terminal back in line mode meanwhile), the pause
// takes the terminal out of line mode again, at once: one key, unechoed,
// still ends it.
TEST(MemprobePauseTest, OneKeyEndsItAfterAStop)
{
    const Terminal terminal;
    ASSERT_TRUE(terminal.otwarty());
    termios przed;
    ASSERT_EQ(tcgetattr(terminal.slave, &przed), 0);
    const UdawanaPamiec pamiec;
    Proces p(MEMPROBE_PATH, terminal.slave);
    ASSERT_TRUE(p.czytajDo("kontynuowac . . . ", 60)) << p.tekst;
    ASSERT_TRUE(p.zatrzymaj(10)) << "did not stop";
    ASSERT_EQ(tcsetattr(terminal.slave, TCSANOW, &przed), 0);
    p.wznow();
    termios teraz = przed;
    for (int i = 0; i < 1000 && tcgetattr(terminal.slave, &teraz) == 0 && (teraz.c_lflag & (ICANON | ECHO)); ++i)
        usleep(10000);
    ASSERT_FALSE(teraz.c_lflag & (ICANON | ECHO)) << "the terminal stayed in line mode";

    ASSERT_EQ(write(terminal.master, "k", 1), 1);
    ASSERT_TRUE(p.czekaj(10)) << "still waiting after the key";
    EXPECT_TRUE(p.zakonczonyZero()) << p.status;
    EXPECT_EQ(p.tekst, raport(2000) + pauzaTekst);
    termios po;
    ASSERT_EQ(tcgetattr(terminal.slave, &po), 0);
    EXPECT_EQ(po.c_lflag, przed.c_lflag);
    pollfd echo{terminal.master, POLLIN, 0};
    EXPECT_EQ(poll(&echo, 1, 100), 0) << "the key was echoed";
}

// A key typed on the terminal while the probe still runs, before the prompt,
// is kept: it ends the pause as soon as the prompt is written.
TEST(MemprobePauseTest, AKeyTypedBeforeThePromptEndsIt)
{
    const Terminal terminal;
    ASSERT_TRUE(terminal.otwarty());
    ASSERT_EQ(write(terminal.master, "k", 1), 1);
    const UdawanaPamiec pamiec;
    Proces p(MEMPROBE_PATH, terminal.slave);
    ASSERT_TRUE(p.czekaj(10)) << "still waiting, with a key typed:\n" << p.tekst;
    EXPECT_TRUE(p.zakonczonyZero()) << p.status;
    EXPECT_EQ(p.tekst, raport(2000) + pauzaTekst);
}

// When standard input is closed, or cannot be read because it is a folder,
// the pause ends at once, as at the end of input.
class MemprobeBezWejsciaTest : public ::testing::TestWithParam<const char*> {};

TEST_P(MemprobeBezWejsciaTest, PauseEndsAtOnceWhenInputCannotBeRead)
{
    const std::string zrodlo = GetParam();
    const int wejscie = zrodlo == "closed" ? -1 : open(zrodlo.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_TRUE(zrodlo == "closed" || wejscie >= 0) << zrodlo;
    const UdawanaPamiec pamiec;
    Proces p(MEMPROBE_PATH, wejscie);
    if (wejscie >= 0)
        close(wejscie);
    ASSERT_TRUE(p.czekaj(10)) << "still waiting:\n" << p.tekst;
    EXPECT_TRUE(p.zakonczonyZero()) << p.status;
    EXPECT_EQ(p.tekst, raport(2000) + pauzaTekst);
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
    const UdawanaPamiec pamiec;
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
