// Runs the built memprobe as a child process: under address-space limits, with
// standard input at its end, on a pipe and on a pseudo-terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <poll.h>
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

using Zegar = std::chrono::steady_clock;

const rlim_t MiB = 1024 * 1024;
const char* const pauzaTekst = "Nacisnij dowolny klawisz, aby kontynuowac . . . \n";

// The report for a free store that grants everything up to ostatnia MiB and
// refuses the next size.
std::string raport(int ostatnia)
{
    std::string r;
    for (int mb = 100; mb <= ostatnia; mb += 100)
        r += "       udalo sie:" + std::to_string(mb) + " MB\n";
    return r + "NIE UDALO SIE: " + std::to_string(ostatnia + 100) + " MB\n";
}

// One run of memprobe. Its standard output and standard error share one pipe,
// so anything written to standard error breaks the expected report.
class Proces {
public:
    // wejscie becomes the child's standard input; limit, if not 0, its
    // address-space limit in bytes.
    Proces(int wejscie, rlim_t limit)
    {
        int rura[2];
        if (pipe2(rura, O_CLOEXEC) != 0)
            std::abort();
        pid = fork();
        if (pid == 0) {
            const rlimit r{limit, limit};
            if ((limit == 0 || setrlimit(RLIMIT_AS, &r) == 0) && dup2(wejscie, STDIN_FILENO) >= 0 &&
                dup2(rura[1], STDOUT_FILENO) >= 0 && dup2(rura[1], STDERR_FILENO) >= 0)
                execl(MEMPROBE_PATH, "memprobe", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(rura[1]);
        wyjscie = rura[0];
    }

    ~Proces()
    {
        if (pid > 0 && !zakonczony) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        close(wyjscie);
    }

    Proces(const Proces&) = delete;
    Proces& operator=(const Proces&) = delete;

    // Reads the output until it ends with koncowka or sekundy have passed.
    bool czytajDo(const std::string& koncowka, double sekundy)
    {
        const auto koniec = Zegar::now() + std::chrono::duration<double>(sekundy);
        while (tekst.size() < koncowka.size() || tekst.compare(tekst.size() - koncowka.size(), koncowka.size(), koncowka) != 0) {
            const auto zostalo = std::chrono::duration_cast<std::chrono::milliseconds>(koniec - Zegar::now()).count();
            pollfd p{wyjscie, POLLIN, 0};
            if (zostalo <= 0 || poll(&p, 1, static_cast<int>(zostalo)) <= 0)
                return false;
            char bufor[4096];
            const ssize_t n = read(wyjscie, bufor, sizeof bufor);
            if (n <= 0)
                return false;
            tekst.append(bufor, static_cast<size_t>(n));
        }
        return true;
    }

    // Waits up to sekundy for the child to end; true if it did.
    bool czekaj(double sekundy)
    {
        const auto koniec = Zegar::now() + std::chrono::duration<double>(sekundy);
        do {
            if (wait4(pid, &status, WNOHANG, &zuzycie) == pid) {
                zakonczony = true;
                // Collect whatever it wrote last.
                czytajDo(std::string(1, '\0'), 0.5);
                return true;
            }
            usleep(10000);
        } while (Zegar::now() < koniec);
        return false;
    }

    std::string tekst;
    int status = -1;
    rusage zuzycie{};

private:
    pid_t pid = -1;
    int wyjscie = -1;
    bool zakonczony = false;
};

// Runs memprobe to its end with standard input at end of input.
struct Przebieg {
    explicit Przebieg(rlim_t limit)
    {
        const int pusty = open("/dev/null", O_RDONLY | O_CLOEXEC);
        Proces p(pusty, limit);
        close(pusty);
        zakonczony = p.czekaj(60);
        tekst = p.tekst;
        status = p.status;
        szczytRssKiB = p.zuzycie.ru_maxrss;
    }

    bool zakonczony;
    std::string tekst;
    int status;
    long szczytRssKiB;
};

void oczekujZakonczenia(const Przebieg& p)
{
    ASSERT_TRUE(p.zakonczony) << "memprobe did not end";
    ASSERT_TRUE(WIFEXITED(p.status)) << "memprobe ended abnormally, status " << p.status;
    EXPECT_EQ(WEXITSTATUS(p.status), 0);
}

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
    const Przebieg p(GetParam().mib * MiB);
    oczekujZakonczenia(p);
    EXPECT_EQ(p.tekst, raport(GetParam().ostatnia) + pauzaTekst);
}

// A little above N x 100 MiB grants N x 100 MiB; the program itself needs a few MiB.
INSTANTIATE_TEST_SUITE_P(Limits, MemprobeLimitTest,
                         ::testing::Values(Limit{50, 0}, Limit{99, 0}, Limit{150, 100}, Limit{230, 200},
                                           Limit{550, 500}, Limit{1250, 1200}, Limit{1950, 1900}));

TEST(MemprobeTest, StopsAtTheTopOfTheRangeWithoutARefusal)
{
    const Przebieg p(0);
    oczekujZakonczenia(p);
    std::string oczekiwane;
    for (int mb = 100; mb <= 2000; mb += 100)
        oczekiwane += "       udalo sie:" + std::to_string(mb) + " MB\n";
    oczekiwane += "KONIEC ZAKRESU: 2000 MB\n";
    EXPECT_EQ(p.tekst, oczekiwane + pauzaTekst);
}

TEST(MemprobeTest, NeverTouchesItsBlocks)
{
#ifdef MEMPROBE_ASAN
    GTEST_SKIP() << "AddressSanitizer's own bookkeeping touches the blocks";
#endif
    const Przebieg p(0);
    oczekujZakonczenia(p);
    EXPECT_NE(p.tekst.find("udalo sie:2000 MB"), std::string::npos);
    EXPECT_LT(p.szczytRssKiB, 20 * 1024) << "peak resident memory in KiB";
}

// With standard input on a pipe, the pause lasts until one byte arrives.
TEST(MemprobePauseTest, WaitsForOneByteOnAPipe)
{
    int rura[2];
    ASSERT_EQ(pipe2(rura, O_CLOEXEC), 0);
    Proces p(rura[0], 0);
    close(rura[0]);
    ASSERT_TRUE(p.czytajDo("kontynuowac . . . ", 60)) << p.tekst;
    EXPECT_FALSE(p.czekaj(0.3)) << "ended without a key";
    ASSERT_EQ(write(rura[1], "x", 1), 1);
    EXPECT_TRUE(p.czekaj(10));
    close(rura[1]);
    EXPECT_TRUE(WIFEXITED(p.status) && WEXITSTATUS(p.status) == 0) << p.status;
}

// On a terminal one key ends the pause: no Enter, no echo, settings restored,
// and the rest of a key that sends several bytes is not left for the shell.
class MemprobeTerminalTest : public ::testing::TestWithParam<std::string> {};

TEST_P(MemprobeTerminalTest, OneKeyEndsThePause)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(slave, 0);
    termios przed;
    ASSERT_EQ(tcgetattr(slave, &przed), 0);
    ASSERT_TRUE((przed.c_lflag & ICANON) && (przed.c_lflag & ECHO));

    Proces p(slave, 0);
    ASSERT_TRUE(p.czytajDo("kontynuowac . . . ", 60)) << p.tekst;
    EXPECT_FALSE(p.czekaj(0.3)) << "ended without a key";
    termios wTrakcie;
    ASSERT_EQ(tcgetattr(slave, &wTrakcie), 0);
    EXPECT_FALSE(wTrakcie.c_lflag & (ICANON | ECHO));

    const std::string& klawisz = GetParam();
    ASSERT_EQ(write(master, klawisz.data(), klawisz.size()), static_cast<ssize_t>(klawisz.size()));
    ASSERT_TRUE(p.czekaj(10)) << "still waiting after the key";
    EXPECT_TRUE(WIFEXITED(p.status) && WEXITSTATUS(p.status) == 0) << p.status;
    EXPECT_EQ(p.tekst.substr(p.tekst.size() - 2), " \n");

    termios po;
    ASSERT_EQ(tcgetattr(slave, &po), 0);
    EXPECT_EQ(po.c_lflag, przed.c_lflag);
    pollfd echo{master, POLLIN, 0};
    EXPECT_EQ(poll(&echo, 1, 100), 0) << "the key was echoed";
    pollfd reszta{slave, POLLIN, 0};
    EXPECT_EQ(poll(&reszta, 1, 0), 0) << "part of the key was left unread";
    close(slave);
    close(master);
}

INSTANTIATE_TEST_SUITE_P(Keys, MemprobeTerminalTest,
                         ::testing::Values("k", "\x03", "\x1b[A"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.index == 0 ? "Letter" : info.index == 1 ? "CtrlC" : "ArrowKey";
                         });

} // namespace
