// Runs the built memprobe as a child process, on the pretended free store
// (udawana_pamiec.cpp), and checks its pause: on a pipe, on a pseudo-terminal
// in every state a parent or a shell may leave one in, through stops and
// continues, and however the pause ends.
#include "klawiatura.h"
#include "pelna_rura.h"
#include "proces.h"
#include "raport.h"
#include "terminal.h"
#include "udawana.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

const std::string calyRaport = raport(2000);
// What the pause writes when the program goes on after a stop.
const std::string ponownie = "\n" + std::string(zacheta);

// With standard input on a pipe, the pause lasts until one byte arrives.
TEST(MemprobePauseTest, WaitsForOneByteOnAPipe)
{
    const UdawanaPamiec pamiec;
    int rura[2];
    ASSERT_EQ(pipe2(rura, O_CLOEXEC), 0);
    Proces p(MEMPROBE_PATH, rura[0]);
    close(rura[0]);
    ASSERT_TRUE(p.czytajDo(zacheta, 60)) << p.tekst;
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
    // Starts the probe on the input and sees it wait at the pause without
    // spinning: one that spins makes thousands of read calls a second,
    // however busy the machine. Where the kernel keeps no count of calls, the
    // processor time used meanwhile tells: a spinning reader gets a good part
    // of a core even beside two busy processes a core.
    void SetUp() override
    {
        ASSERT_TRUE(klawiatura.otwarta());
        p.emplace(MEMPROBE_PATH, klawiatura.wejscie);
        ASSERT_TRUE(p->czytajDo(zacheta, 60)) << p->tekst;
        const Czekanie c = p->przeczekaj(1.5);
        ASSERT_FALSE(c.zakonczony) << "the pause ended with nothing typed";
        if (c.odczyty)
            EXPECT_LE(*c.odczyty, 2) << "read calls in a second and a half of waiting";
        else if (c.sekundy)
            EXPECT_LT(*c.sekundy, 0.1) << "processor seconds in a second and a half of waiting";
        else
            bezPomiaru = true;
    }

    // Sees the probe end at once after the pause, with its whole report.
    void konczySieRaportem()
    {
        ASSERT_TRUE(p->czekaj(5)) << "still waiting";
        EXPECT_TRUE(p->zakonczonyZero()) << p->status;
        EXPECT_EQ(p->tekst, calyRaport + pauzaTekst);
    }

    const UdawanaPamiec pamiec;
    Klawiatura klawiatura{GetParam()};
    std::optional<Proces> p;
    bool bezPomiaru = false;
};

// The key is read, not left for whoever reads the input next: on a pipe the
// byte after it stays there, and on a terminal what follows the key goes with
// the restore.
TEST_P(MemprobeNieblokujacyTest, WaitsForAKeyTypedLater)
{
    ASSERT_EQ(write(klawiatura.klawisze, "kx", 2), 2);
    konczySieRaportem();
    EXPECT_TRUE(klawiatura.bezZmian()) << "the input's flags or settings were changed";
    EXPECT_EQ(klawiatura.reszta(), klawiatura.jestTerminalem() ? "" : "x");
    if (bezPomiaru)
        GTEST_SKIP() << "the kernel counts neither a process's calls (/proc/PID/io) nor its processor time "
                        "(/proc/PID/stat) here: whether the pause waited without spinning is not checked";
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
    EXPECT_EQ(p.tekst, calyRaport + pauzaTekst);
}

INSTANTIATE_TEST_SUITE_P(Inputs, MemprobeBezWejsciaTest, ::testing::Values("closed", "/"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return info.index == 0 ? std::string("Closed") : std::string("Folder");
                         });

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
    EXPECT_EQ(p.tekst, calyRaport + pauzaTekst);
}

// The pause on a pseudo-terminal that is its standard input, the report and
// the prompt going to a pipe: the terminal shows at its master end only what
// it echoes.
class MemprobeNaTerminaluTest : public ::testing::Test {
protected:
    // Starts the probe and waits until it shows the prompt; with nieblokujacy,
    // on a terminal left non-blocking.
    void uruchom(bool nieblokujacy = false)
    {
        ASSERT_TRUE(terminal.otwarty());
        ASSERT_EQ(tcgetattr(terminal.slave, &przed), 0);
        ASSERT_TRUE((przed.c_lflag & ICANON) && (przed.c_lflag & ECHO));
        if (nieblokujacy) {
            ASSERT_EQ(fcntl(terminal.slave, F_SETFL, fcntl(terminal.slave, F_GETFL) | O_NONBLOCK), 0);
        }
        p.emplace(MEMPROBE_PATH, terminal.slave);
        ASSERT_TRUE(p->czytajDo(zacheta, 60)) << p->tekst;
    }

    // Types tekst at the terminal.
    void wpisz(const std::string& tekst)
    {
        ASSERT_EQ(write(terminal.master, tekst.data(), tekst.size()), static_cast<ssize_t>(tekst.size()));
    }

    // Waits until the terminal is out of line mode and echo, as the pause sets it.
    bool surowy()
    {
        termios teraz{};
        for (int i = 0; i < 1000; ++i) {
            if (tcgetattr(terminal.slave, &teraz) == 0 && !(teraz.c_lflag & (ICANON | ECHO)))
                return true;
            usleep(10000);
        }
        return false;
    }

    // Stops the probe, puts the terminal back in line mode as a shell does
    // meanwhile, types what is given, and lets the probe go on.
    void zatrzymajIWznow(const std::string& wpisane = "")
    {
        ASSERT_TRUE(p->zatrzymaj(10)) << "did not stop";
        ASSERT_EQ(tcsetattr(terminal.slave, TCSANOW, &przed), 0);
        wpisz(wpisane);
        echo(); // typed in line mode, the shell's settings echo it
        p->wznow();
    }

    // What the terminal has echoed since the last look, within a tenth of a second.
    std::string echo()
    {
        std::string tekst;
        pollfd e{terminal.master, POLLIN, 0};
        char bufor[256];
        ssize_t n;
        while (poll(&e, 1, 100) > 0 && (n = read(terminal.master, bufor, sizeof bufor)) > 0)
            tekst.append(bufor, static_cast<std::size_t>(n));
        return tekst;
    }

    // What is left on the terminal for its next reader, which, like a shell,
    // takes it out of line mode and so gets a line not yet ended too.
    std::string reszta()
    {
        termios teraz;
        if (tcgetattr(terminal.slave, &teraz) != 0)
            return "(no settings)";
        termios odczyt = teraz;
        odczyt.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        odczyt.c_cc[VMIN] = 0;
        odczyt.c_cc[VTIME] = 0;
        tcsetattr(terminal.slave, TCSANOW, &odczyt);
        std::string tekst;
        char bufor[256];
        ssize_t n;
        while ((n = read(terminal.slave, bufor, sizeof bufor)) > 0)
            tekst.append(bufor, static_cast<std::size_t>(n));
        tcsetattr(terminal.slave, TCSANOW, &teraz);
        return tekst;
    }

    // Whether the terminal's settings are as they were before the probe.
    bool jakPrzedtem() const
    {
        termios po;
        return tcgetattr(terminal.slave, &po) == 0 && takieSameUstawienia(po, przed);
    }

    // Sees the probe end by itself with status 0, the terminal as it was.
    void konczySie()
    {
        ASSERT_TRUE(p->czekaj(10)) << "still waiting";
        EXPECT_TRUE(p->zakonczonyZero()) << p->status;
        EXPECT_TRUE(jakPrzedtem()) << "the terminal's settings were not given back";
    }

    Terminal terminal;
    termios przed{};
    const UdawanaPamiec pamiec;
    std::optional<Proces> p;
};

// On a terminal one key ends the pause: no Enter, no echo, the settings given
// back, and no part of a key that sends several bytes at once left for the
// shell. Ctrl-C and Ctrl-Z are keys like any other. While it waits, the
// terminal's settings differ only in line mode, echo, signals, MIN and TIME.
class MemprobeTerminalTest : public MemprobeNaTerminaluTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(MemprobeTerminalTest, OneKeyEndsThePause)
{
    uruchom();
    EXPECT_FALSE(p->czekaj(0.3)) << "ended without a key";
    termios wTrakcie;
    ASSERT_EQ(tcgetattr(terminal.slave, &wTrakcie), 0);
    EXPECT_FALSE(wTrakcie.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_EQ(wTrakcie.c_cc[VMIN], 1);
    EXPECT_EQ(wTrakcie.c_cc[VTIME], 0);
    termios bezTegoCoZmienia = wTrakcie;
    bezTegoCoZmienia.c_lflag |= przed.c_lflag & (ICANON | ECHO | ISIG);
    bezTegoCoZmienia.c_cc[VMIN] = przed.c_cc[VMIN];
    bezTegoCoZmienia.c_cc[VTIME] = przed.c_cc[VTIME];
    EXPECT_TRUE(takieSameUstawienia(bezTegoCoZmienia, przed)) << "the pause changed more of the settings than it needs";

    wpisz(GetParam());
    konczySie();
    EXPECT_EQ(p->tekst, calyRaport + pauzaTekst);
    EXPECT_EQ(echo(), "") << "echoed";
    EXPECT_EQ(reszta(), "") << "left for the next reader";
}

std::string nazwaKlawisza(const ::testing::TestParamInfo<std::string>& info)
{
    const char* const nazwy[] = {"Letter", "CtrlC", "CtrlZ", "ArrowKey", "PolishLetter"};
    return nazwy[info.index];
}

INSTANTIATE_TEST_SUITE_P(Keys, MemprobeTerminalTest, ::testing::Values("k", "\x03", "\x1a", "\x1b[A", "\xc5\x82"),
                         nazwaKlawisza);

// A key whose bytes arrive apart, as over a slow link or through tmux, each
// 50 ms after the one before, is taken whole before the terminal is given
// back: nothing of it is echoed after the pause's line end, nor left for the
// shell. Escape alone ends the pause too.
struct Klawisz {
    const char* nazwa;
    std::vector<std::string> bajty;
};

void PrintTo(const Klawisz& k, std::ostream* os) { *os << k.nazwa; }

class MemprobeKlawiszTest : public MemprobeNaTerminaluTest, public ::testing::WithParamInterface<Klawisz> {};

TEST_P(MemprobeKlawiszTest, TakesAKeyWhoseBytesArriveApart)
{
    uruchom();
    bool pierwszy = true;
    for (const std::string& bajt : GetParam().bajty) {
        if (!pierwszy)
            usleep(50000);
        pierwszy = false;
        wpisz(bajt);
    }
    konczySie();
    EXPECT_EQ(p->tekst, calyRaport + pauzaTekst);
    EXPECT_EQ(echo(), "") << "echoed after the pause";
    EXPECT_EQ(reszta(), "") << "left for the next reader";
}

INSTANTIATE_TEST_SUITE_P(Keys, MemprobeKlawiszTest, ::testing::Values(
    Klawisz{"ArrowUp", {"\x1b", "[", "A"}},
    Klawisz{"CtrlArrowRight", {"\x1b", "[", "1", ";", "5", "C"}},
    Klawisz{"F1", {"\x1b", "O", "P"}},
    Klawisz{"F1OnTheLinuxConsole", {"\x1b", "[", "[", "A"}},
    Klawisz{"AltX", {"\x1b", "x"}},
    Klawisz{"Escape", {"\x1b"}},
    Klawisz{"PolishLetter", {"\xc5", "\x82"}},
    Klawisz{"EuroSign", {"\xe2", "\x82", "\xac"}},
    Klawisz{"DevanagariA", {"\xe0", "\xa4", "\x85"}},
    Klawisz{"Emoji", {"\xf0", "\x9f", "\x98", "\x80"}}),
    [](const ::testing::TestParamInfo<Klawisz>& info) { return std::string(info.param.nazwa); });

// A key ends the pause as soon as its last byte has come: a key typed a
// tenth of a second later finds the terminal given back, which echoes it and
// keeps it for the shell.
class MemprobeDalejTest : public MemprobeNaTerminaluTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(MemprobeDalejTest, AKeyEndsThePauseOnceItIsWhole)
{
    uruchom();
    wpisz(GetParam());
    usleep(100000);
    wpisz("x");
    konczySie();
    EXPECT_EQ(reszta(), "x");
}

std::string nazwaCalego(const ::testing::TestParamInfo<std::string>& info)
{
    const char* const nazwy[] = {"Letter", "ArrowKey", "PolishLetter", "EuroSign", "Emoji"};
    return nazwy[info.index];
}

INSTANTIATE_TEST_SUITE_P(Keys, MemprobeDalejTest,
                         ::testing::Values("k", "\x1b[A", "\xc5\x82", "\xe2\x82\xac", "\xf0\x9f\x98\x80"),
                         nazwaCalego);

// Ctrl-S and Ctrl-Q stay flow control at the pause: Ctrl-S stops the
// terminal's output and is no key.
TEST_F(MemprobeNaTerminaluTest, CtrlSStaysFlowControl)
{
    uruchom();
    wpisz("\x13");
    ASSERT_TRUE(wstrzymany(terminal.slave)) << "Ctrl-S did not stop the terminal's output";
    EXPECT_FALSE(p->czekaj(0.3)) << "Ctrl-S ended the pause";
    wpisz("\x11");
    wpisz("k");
    konczySie();
    EXPECT_EQ(p->tekst, calyRaport + pauzaTekst);
}

// A signal from outside that ends the program (kill, timeout, a hang-up)
// leaves the terminal as it was, also where no shell puts it back, and the
// parent still sees that signal end it. One that the parent set to be
// ignored stays ignored: the pause waits on.
struct Sygnal {
    int numer;
    bool ignorowany;
};

void PrintTo(const Sygnal& s, std::ostream* os) { *os << strsignal(s.numer) << (s.ignorowany ? ", ignored" : ""); }

class MemprobeSygnalTest : public MemprobeNaTerminaluTest, public ::testing::WithParamInterface<Sygnal> {
protected:
    void SetUp() override
    {
        // SIGQUIT's default action writes a core file where one is allowed.
        getrlimit(RLIMIT_CORE, &rdzen);
        const rlimit bezRdzenia{0, rdzen.rlim_max};
        setrlimit(RLIMIT_CORE, &bezRdzenia);
        // The program inherits what is ignored here when it starts.
        if (GetParam().ignorowany)
            signal(GetParam().numer, SIG_IGN);
        uruchom();
        signal(GetParam().numer, SIG_DFL);
    }

    void TearDown() override { setrlimit(RLIMIT_CORE, &rdzen); }

    rlimit rdzen{};
};

TEST_P(MemprobeSygnalTest, LeavesTheTerminalAsItWas)
{
    ASSERT_TRUE(surowy()) << "the pause did not take the terminal out of line mode";
    p->wyslij(GetParam().numer);
    if (GetParam().ignorowany) {
        EXPECT_FALSE(p->czekaj(0.5)) << "an ignored signal ended the pause";
        wpisz("k");
        konczySie();
        EXPECT_EQ(p->tekst, calyRaport + pauzaTekst);
        return;
    }
    ASSERT_TRUE(p->czekaj(10)) << "still waiting after the signal";
    EXPECT_TRUE(WIFSIGNALED(p->status) && WTERMSIG(p->status) == GetParam().numer) << p->status;
    EXPECT_TRUE(jakPrzedtem()) << "the terminal's settings were not given back";
}

std::string nazwaSygnalu(const ::testing::TestParamInfo<Sygnal>& info)
{
    const std::string nazwa = info.param.numer == SIGTERM ? "Term"
                              : info.param.numer == SIGHUP ? "Hup"
                              : info.param.numer == SIGINT ? "Int"
                                                           : "Quit";
    return nazwa + (info.param.ignorowany ? "Ignored" : "");
}

INSTANTIATE_TEST_SUITE_P(Signals, MemprobeSygnalTest,
                         ::testing::Values(Sygnal{SIGTERM, false}, Sygnal{SIGHUP, false}, Sygnal{SIGINT, false},
                                           Sygnal{SIGQUIT, false}, Sygnal{SIGTERM, true}, Sygnal{SIGHUP, true},
                                           Sygnal{SIGINT, true}, Sygnal{SIGQUIT, true}),
                         nazwaSygnalu);

// A reader of the output that has gone ends the program at its next write,
// as it ends any program: at the pause, too, with the terminal as it was.
TEST_F(MemprobeNaTerminaluTest, AReaderGoneAtThePauseLeavesTheTerminalAsItWas)
{
    uruchom();
    p->zamknijOdczyt();
    zatrzymajIWznow();
    ASSERT_TRUE(p->czekaj(10)) << "still waiting with its reader gone";
    EXPECT_TRUE(WIFSIGNALED(p->status) && WTERMSIG(p->status) == SIGPIPE) << p->status;
    EXPECT_TRUE(jakPrzedtem()) << "the terminal's settings were not given back";
}

// Stopped at the pause (Ctrl-Z during the report, kill -STOP) and let go on
// after the shell put the terminal back in line mode, the pause takes it out
// again at once and writes its prompt again, on a line of its own, since the
// shell has written over the screen meanwhile. A continue that changed
// nothing writes nothing, and none ends the pause. A key typed while the
// program was stopped is the key.
class MemprobeWznowienieTest : public MemprobeNaTerminaluTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MemprobeWznowienieTest, WritesThePromptAgainAfterEachStop)
{
    uruchom(GetParam());
    zatrzymajIWznow();
    ASSERT_TRUE(surowy()) << "the terminal stayed in line mode";
    ASSERT_TRUE(p->czytajDo(zacheta + ponownie, 10)) << "no prompt after the continue:\n" << p->tekst;
    EXPECT_FALSE(p->czekaj(0.3)) << "the continue ended the pause";

    p->wznow();
    EXPECT_FALSE(p->czytajDo(zacheta + ponownie + ponownie, 0.5)) << "written after a continue that changed nothing";
    EXPECT_FALSE(p->czekaj(0)) << "a continue alone ended the pause";

    zatrzymajIWznow("\x1b[A");
    konczySie();
    EXPECT_EQ(p->tekst, calyRaport + zacheta + ponownie + ponownie + "\n");
    EXPECT_EQ(echo(), "") << "echoed after the continue";
    EXPECT_EQ(reszta(), "") << "left for the next reader";
}

INSTANTIATE_TEST_SUITE_P(Terminals, MemprobeWznowienieTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "NonBlocking" : "Blocking");
                         });

// After a continue, a key typed then is taken unechoed, Escape alone too.
TEST_F(MemprobeNaTerminaluTest, OneKeyEndsItAfterAStop)
{
    uruchom();
    zatrzymajIWznow();
    ASSERT_TRUE(surowy()) << "the terminal stayed in line mode";
    ASSERT_TRUE(p->czytajDo(ponownie, 10)) << p->tekst;
    wpisz("\x1b");
    konczySie();
    EXPECT_EQ(p->tekst, calyRaport + zacheta + ponownie + "\n");
    EXPECT_EQ(echo(), "") << "the key was echoed";
}

// The terminal hanging up, as when its window is closed, ends the pause at
// once, also after a stop and continue.
TEST_F(MemprobeNaTerminaluTest, AHangUpAfterAStopEndsIt)
{
    uruchom();
    zatrzymajIWznow();
    ASSERT_TRUE(surowy()) << "the terminal stayed in line mode";
    ASSERT_TRUE(p->czytajDo(ponownie, 10)) << p->tekst;
    terminal.zamknijMaster();
    ASSERT_TRUE(p->czekaj(10)) << "still waiting after the hang-up";
    EXPECT_TRUE(p->zakonczonyZero()) << p->status;
    EXPECT_EQ(p->tekst, calyRaport + zacheta + ponownie + "\n");
}

// Stopped and let go on while the prompt still waits for room on a full
// output, the pause takes the terminal out of line mode again at once, and
// the prompt arrives once there is room, then again on a line of its own, as
// after any stop at the pause. One unechoed key then ends the pause.
TEST(MemprobePauseTest, AStopWhileThePromptWaitsForRoom)
{
    const Terminal terminal;
    ASSERT_TRUE(terminal.otwarty());
    termios przed;
    ASSERT_EQ(tcgetattr(terminal.slave, &przed), 0);
    const UdawanaPamiec pamiec("1200");
    PelnaRura rura(raport(1200).size());
    ASSERT_TRUE(rura.otwarta());
    Proces p(MEMPROBE_PATH, terminal.slave, rura.zapis);
    rura.zamknijZapis();
    EXPECT_FALSE(p.czekaj(1)) << "ended with no room for its prompt";

    ASSERT_TRUE(p.zatrzymaj(10)) << "did not stop";
    ASSERT_EQ(tcsetattr(terminal.slave, TCSANOW, &przed), 0);
    p.wznow();
    termios teraz = przed;
    for (int i = 0; i < 1000 && tcgetattr(terminal.slave, &teraz) == 0 && (teraz.c_lflag & (ICANON | ECHO)); ++i)
        usleep(10000);
    ASSERT_FALSE(teraz.c_lflag & (ICANON | ECHO)) << "the terminal stayed in line mode";
    EXPECT_FALSE(p.czekaj(0.3)) << "ended before its prompt had room";

    ASSERT_EQ(write(terminal.master, "k", 1), 1);
    EXPECT_EQ(rura.odczytaj(), raport(1200) + zacheta + ponownie + "\n");
    ASSERT_TRUE(p.czekaj(10)) << "still waiting after the key";
    EXPECT_TRUE(p.zakonczonyZero()) << p.status;
    pollfd echo{terminal.master, POLLIN, 0};
    EXPECT_EQ(poll(&echo, 1, 100), 0) << "the key was echoed";
}

} // namespace
