// Runs the built memprobe as a child process, on the pretended free store
// (udawana_pamiec.cpp), and checks its pause: on a pipe, on a pseudo-terminal
// in every state a parent or a shell may leave one in, through stops and
// continues, and however the pause ends.
#include "klawiatura.h"
#include "pelna_rura.h"
#include "proces.h"
#include "raport.h"
#include "sesja.h"
#include "terminal.h"
#include "udawana.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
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

// Sees the probe go on waiting at the pause, without spinning: a second and a
// half with no more than two read calls, and next to no processor time, each
// where the kernel keeps it. `bezPomiaru`, if given, says whether the kernel
// kept neither.
void czekaBezWirowania(Proces& p, bool* bezPomiaru = nullptr)
{
    const Czekanie c = p.przeczekaj(1.5);
    ASSERT_FALSE(c.zakonczony) << "the pause ended with nothing typed";
    if (c.odczyty) {
        EXPECT_LE(*c.odczyty, 2) << "read calls in a second and a half of waiting";
    }
    if (c.sekundy) {
        EXPECT_LT(*c.sekundy, 0.1) << "processor seconds in a second and a half of waiting";
    }
    if (bezPomiaru) {
        *bezPomiaru = !c.odczyty && !c.sekundy;
    }
}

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
    // however busy the machine, and one that spins in poll, without reading,
    // gets a good part of a core even beside two busy processes a core: both
    // are measured, each where the kernel keeps it.
    void SetUp() override
    {
        ASSERT_TRUE(klawiatura.otwarta());
        p.emplace(MEMPROBE_PATH, klawiatura.wejscie);
        ASSERT_TRUE(p->czytajDo(zacheta, 60)) << p->tekst;
        ASSERT_NO_FATAL_FAILURE(czekaBezWirowania(*p, &bezPomiaru));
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
        ASSERT_NO_FATAL_FAILURE(zapamietaj());
        if (nieblokujacy) {
            ASSERT_EQ(fcntl(terminal.slave, F_SETFL, fcntl(terminal.slave, F_GETFL) | O_NONBLOCK), 0);
        }
        p.emplace(MEMPROBE_PATH, terminal.slave);
        ASSERT_TRUE(p->czytajDo(zacheta, 60)) << p->tekst;
    }

    // Starts the probe in a session of the terminal's own, as a shell does, in
    // the foreground, where it waits until the prompt shows and the terminal
    // is out of line mode, or in the background; its output goes to
    // wyjscie where given.
    void uruchomWSesji(bool wTle = false, int wyjscie = -1)
    {
        ASSERT_NO_FATAL_FAILURE(zapamietaj());
        s.emplace(MEMPROBE_PATH, terminal, wTle, wyjscie);
        ASSERT_TRUE(s->uruchomiona());
        if (wTle || wyjscie >= 0)
            return;
        ASSERT_TRUE(s->czytajDo(zacheta, 60)) << s->tekst;
        ASSERT_TRUE(surowy()) << "the pause did not take the terminal out of line mode";
    }

    // Sees the terminal as the pause sets it: out of line mode, echo and
    // signals, with MIN 1 and TIME 0, and all else as it was.
    void ustawioneTylkoCoMusi()
    {
        termios wTrakcie;
        ASSERT_EQ(tcgetattr(terminal.slave, &wTrakcie), 0);
        EXPECT_FALSE(wTrakcie.c_lflag & (ICANON | ECHO | ISIG));
        EXPECT_EQ(wTrakcie.c_cc[VMIN], 1);
        EXPECT_EQ(wTrakcie.c_cc[VTIME], 0);
        termios bezTegoCoZmienia = wTrakcie;
        bezTegoCoZmienia.c_lflag |= przed.c_lflag & (ICANON | ECHO | ISIG);
        bezTegoCoZmienia.c_cc[VMIN] = przed.c_cc[VMIN];
        bezTegoCoZmienia.c_cc[VTIME] = przed.c_cc[VTIME];
        EXPECT_TRUE(takieSameUstawienia(bezTegoCoZmienia, przed))
            << "the pause changed more of the settings than it needs";
    }

    // Notes the terminal's settings before the probe, in line mode with echo.
    void zapamietaj()
    {
        ASSERT_TRUE(terminal.otwarty());
        ASSERT_EQ(tcgetattr(terminal.slave, &przed), 0);
        ASSERT_TRUE((przed.c_lflag & ICANON) && (przed.c_lflag & ECHO));
    }

    // Types tekst at the terminal.
    void wpisz(const std::string& tekst)
    {
        ASSERT_EQ(write(terminal.master, tekst.data(), tekst.size()), static_cast<ssize_t>(tekst.size()));
    }

    // Waits until the terminal is out of line mode and echo, as the pause sets it.
    bool surowy()
    {
        return czekajNa([](const termios& t) { return !(t.c_lflag & (ICANON | ECHO)); });
    }

    // Waits up to ten seconds until the terminal's settings are as they were
    // before the probe.
    bool oddany()
    {
        return czekajNa([this](const termios& t) { return takieSameUstawienia(t, przed); });
    }

    bool czekajNa(const std::function<bool(const termios&)>& warunek)
    {
        termios teraz{};
        for (int i = 0; i < 1000; ++i) {
            if (tcgetattr(terminal.slave, &teraz) == 0 && warunek(teraz))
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

    // Sees the probe in the session stop by sygnal, within ten seconds.
    void zatrzymanySygnalem(int sygnal)
    {
        const std::optional<int> stan = s->zmiana(10);
        ASSERT_TRUE(stan) << "did not stop";
        ASSERT_TRUE(WIFSTOPPED(*stan) && WSTOPSIG(*stan) == sygnal) << "not stopped by " << strsignal(sygnal)
                                                                     << ": status " << *stan;
    }

    // Sees the probe in the session end by itself with status 0, the
    // terminal as it was.
    void konczySieWSesji()
    {
        const std::optional<int> stan = s->zmiana(10);
        ASSERT_TRUE(stan) << "still waiting";
        EXPECT_TRUE(WIFEXITED(*stan) && WEXITSTATUS(*stan) == 0) << *stan;
        EXPECT_TRUE(jakPrzedtem()) << "the terminal's settings were not given back";
    }

    // As after any stop, fg brings the pause back: the prompt again, on a
    // line of its own, the terminal out of line mode, and one key, not
    // echoed, ends it with the terminal as it was.
    void fgPrzywracaPauze()
    {
        ASSERT_TRUE(s->fg());
        ASSERT_TRUE(s->czytajDo(zacheta + ponownie, 10)) << "no prompt after fg:\n" << s->tekst;
        ASSERT_TRUE(surowy()) << "the terminal stayed in line mode";
        echo();
        wpisz("k");
        konczySieWSesji();
        EXPECT_EQ(echo(), "") << "echoed";
    }

    // After a stop that came before the pause wrote its prompt, fg brings the
    // pause: the prompt, the terminal out of line mode, and one whole key
    // ends it, with the terminal as it was and nothing left for the shell.
    void fgBierzeCalyKlawisz()
    {
        ASSERT_TRUE(s->fg());
        ASSERT_TRUE(s->czytajDo(calyRaport + zacheta, 10)) << "no prompt after fg:\n" << s->tekst;
        ASSERT_TRUE(surowy()) << "the terminal stayed in line mode";
        wpisz("\x1b[A");
        konczySieWSesji();
        EXPECT_EQ(s->tekst, calyRaport + pauzaTekst);
        EXPECT_EQ(reszta(), "") << "left for the next reader";
    }

    // Ctrl-S stops the terminal's output, and another program's line waits
    // for it in a write of its own, until puscWyjscie lets it go on with
    // Ctrl-Q. A change of the settings that waited for the output to drain
    // would wait as long.
    void wstrzymajWyjscie()
    {
        wpisz("\x13");
        ASSERT_TRUE(wstrzymany(terminal.slave)) << "Ctrl-S did not stop the terminal's output";
        pisarz = fork();
        if (pisarz == 0) {
            const char wiersz[] = "another program's line\n";
            _exit(write(terminal.slave, wiersz, sizeof wiersz - 1) > 0 ? 0 : 1);
        }
        ASSERT_GT(pisarz, 0);
        usleep(100000);
    }

    void puscWyjscie()
    {
        wpisz("\x11");
        if (pisarz > 0)
            waitpid(pisarz, nullptr, 0);
        pisarz = -1;
    }

    void TearDown() override
    {
        if (pisarz > 0)
            puscWyjscie();
    }

    Terminal terminal;
    termios przed{};
    const UdawanaPamiec pamiec;
    std::optional<Proces> p;
    std::optional<Sesja> s;
    pid_t pisarz = -1;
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
    ustawioneTylkoCoMusi();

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
    Klawisz{"Emoji", {"\xf0", "\x9f", "\x98", "\x80"}},
    Klawisz{"SequenceWithASpace", {"\x1b", "[", " ", "A"}},
    Klawisz{"SequenceWithAQuestionMark", {"\x1b", "[", "?", "1", "A"}},
    Klawisz{"SequenceInTwoParts", {"\x1b[1", ";5C"}},
    Klawisz{"TwoByteLeadC0", {"\xc0", "\x80"}}),
    [](const ::testing::TestParamInfo<Klawisz>& info) { return std::string(info.param.nazwa); });

// A key ends the pause as soon as its last byte has come, and Escape alone
// once no byte has followed it within the key's gap: a key typed after that
// finds the terminal given back, which echoes it and keeps it for the shell.
// So does a byte that cannot begin a key of several bytes, and one that no
// sequence's parameters hold, which ends it.
struct Dalej {
    const char* nazwa;
    const char* klawisz;
    int poMs; // when the next key comes
};

void PrintTo(const Dalej& d, std::ostream* os) { *os << d.nazwa; }

class MemprobeDalejTest : public MemprobeNaTerminaluTest, public ::testing::WithParamInterface<Dalej> {};

TEST_P(MemprobeDalejTest, AKeyEndsThePauseOnceItIsWhole)
{
    uruchom();
    wpisz(GetParam().klawisz);
    usleep(static_cast<useconds_t>(GetParam().poMs) * 1000);
    wpisz("x");
    konczySie();
    EXPECT_EQ(reszta(), "x");
}

INSTANTIATE_TEST_SUITE_P(Keys, MemprobeDalejTest, ::testing::Values(
    Dalej{"Letter", "k", 100},
    Dalej{"ArrowKey", "\x1b[A", 100},
    Dalej{"PolishLetter", "\xc5\x82", 100},
    Dalej{"EuroSign", "\xe2\x82\xac", 100},
    Dalej{"Emoji", "\xf0\x9f\x98\x80", 100},
    Dalej{"F1", "\x1bOP", 100},
    Dalej{"F1OnTheLinuxConsole", "\x1b[[A", 100},
    Dalej{"LastTwoByteCharacter", "\xdf\xbf", 100},
    Dalej{"LastThreeByteCharacter", "\xef\xbc\x81", 100},
    Dalej{"StrayContinuationByte80", "\x80", 100},
    Dalej{"StrayContinuationByteBF", "\xbf", 100},
    Dalej{"SequenceEndedByAt", "\x1b[@", 100},
    Dalej{"SequenceEndedByAControlByte", "\x1b[\x1f", 100},
    Dalej{"EscapeAlone", "\x1b", 500}),
    [](const ::testing::TestParamInfo<Dalej>& info) { return std::string(info.param.nazwa); });

// An output that cannot take the prompt, closed or full, loses it, but not
// the pause: one key still ends it, with the terminal as it was.
class MemprobeBezZachetyTest : public MemprobeNaTerminaluTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MemprobeBezZachetyTest, AKeyStillEndsThePause)
{
    ASSERT_NO_FATAL_FAILURE(zapamietaj());
    const std::string cel = GetParam();
    const int wyjscie = cel == "closed" ? -1 : open(cel.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_TRUE(cel == "closed" || wyjscie >= 0) << cel;
    p.emplace(MEMPROBE_PATH, terminal.slave, wyjscie);
    if (wyjscie >= 0)
        close(wyjscie);
    ASSERT_TRUE(surowy()) << "the pause did not take the terminal out of line mode";
    EXPECT_FALSE(p->czekaj(0.3)) << "ended without a key";
    wpisz("k");
    konczySie();
    EXPECT_EQ(p->tekst, "") << "standard error";
}

INSTANTIATE_TEST_SUITE_P(Outputs, MemprobeBezZachetyTest, ::testing::Values("closed", "/dev/full"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return info.index == 0 ? std::string("Closed") : std::string("DevFull");
                         });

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

// Every signal from outside whose default action ends the program (kill,
// timeout, a hang-up) leaves the terminal as it was, also where no shell puts
// it back, and the parent still sees that signal end it. One that the parent
// set to be ignored stays ignored, and one whose default action does not end
// a program, as a window's change of size, ends nothing: the pause waits on.
struct Sygnal {
    const char* nazwa;
    int numer;
    bool konczy;
    bool ignorowany = false;
};

void PrintTo(const Sygnal& s, std::ostream* os) { *os << s.nazwa; }

std::vector<Sygnal> sygnaly()
{
    std::vector<Sygnal> s = {
        {"Hup", SIGHUP, true},        {"Int", SIGINT, true},          {"Quit", SIGQUIT, true},
        {"Ill", SIGILL, true},        {"Trap", SIGTRAP, true},        {"Abrt", SIGABRT, true},
        {"Bus", SIGBUS, true},        {"Fpe", SIGFPE, true},          {"Usr1", SIGUSR1, true},
        {"Segv", SIGSEGV, true},      {"Usr2", SIGUSR2, true},        {"Pipe", SIGPIPE, true},
        {"Alrm", SIGALRM, true},      {"Term", SIGTERM, true},        {"Xcpu", SIGXCPU, true},
        {"Xfsz", SIGXFSZ, true},      {"Vtalrm", SIGVTALRM, true},    {"Prof", SIGPROF, true},
        {"Io", SIGIO, true},          {"Sys", SIGSYS, true},          {"RtMin", SIGRTMIN, true},
        {"RtMinPlus1", SIGRTMIN + 1, true},                           {"RtMax", SIGRTMAX, true},
        {"Winch", SIGWINCH, false},   {"Chld", SIGCHLD, false},       {"Urg", SIGURG, false},
        {"TermIgnored", SIGTERM, true, true}, {"HupIgnored", SIGHUP, true, true},
        {"IntIgnored", SIGINT, true, true},   {"QuitIgnored", SIGQUIT, true, true},
        {"Usr1Ignored", SIGUSR1, true, true}, {"TstpIgnored", SIGTSTP, false, true},
    };
#ifdef SIGSTKFLT
    s.push_back({"Stkflt", SIGSTKFLT, true});
#endif
#ifdef SIGPWR
    s.push_back({"Pwr", SIGPWR, true});
#endif
    return s;
}

void dotarl(int) { _exit(0); }

// Whether sygnal, sent by kill, reaches a process here: qemu-user has no
// signal of the machine's own left for the guest's last real-time signals,
// and drops them. A child with a handler for it, which ends the child, waits
// for it up to five seconds.
bool dociera(int sygnal)
{
    int rura[2];
    if (pipe2(rura, O_CLOEXEC) != 0)
        return false;
    const pid_t pid = fork();
    if (pid == 0) {
        struct sigaction a {};
        a.sa_handler = dotarl;
        sigaction(sygnal, &a, nullptr);
        sigset_t zadne;
        sigemptyset(&zadne);
        sigprocmask(SIG_SETMASK, &zadne, nullptr);
        if (write(rura[1], "", 1) == 1) {
            for (;;)
                pause();
        }
        _exit(1);
    }
    close(rura[1]);
    char c;
    if (pid > 0 && read(rura[0], &c, 1) == 1)
        kill(pid, sygnal);
    close(rura[0]);
    int stan = 0;
    for (int i = 0; i < 500 && pid > 0; ++i) {
        if (waitpid(pid, &stan, WNOHANG) == pid)
            return WIFEXITED(stan) && WEXITSTATUS(stan) == 0;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &stan, 0);
    return false;
}

class MemprobeSygnalTest : public MemprobeNaTerminaluTest, public ::testing::WithParamInterface<Sygnal> {
protected:
    void SetUp() override
    {
        // Some default actions write a core file where one is allowed.
        getrlimit(RLIMIT_CORE, &rdzen);
        const rlimit bezRdzenia{0, rdzen.rlim_max};
        setrlimit(RLIMIT_CORE, &bezRdzenia);
        if (!dociera(GetParam().numer))
            GTEST_SKIP() << strsignal(GetParam().numer) << " does not reach a process here, as under an emulator "
                         << "that has no signal of its own left for it";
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
    if (GetParam().ignorowany || !GetParam().konczy) {
        EXPECT_FALSE(p->czekaj(0.5)) << "the signal ended the pause";
        wpisz("k");
        konczySie();
        EXPECT_EQ(p->tekst, calyRaport + pauzaTekst);
        return;
    }
    ASSERT_TRUE(p->czekaj(10)) << "still waiting after the signal";
    EXPECT_TRUE(WIFSIGNALED(p->status) && WTERMSIG(p->status) == GetParam().numer) << p->status;
    EXPECT_TRUE(jakPrzedtem()) << "the terminal's settings were not given back";
}

INSTANTIATE_TEST_SUITE_P(Signals, MemprobeSygnalTest, ::testing::ValuesIn(sygnaly()),
                         [](const ::testing::TestParamInfo<Sygnal>& info) { return std::string(info.param.nazwa); });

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
    ASSERT_NO_FATAL_FAILURE(czekaBezWirowania(*p));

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

// In the middle of a key, a stop longer than the key's gap and a continue,
// with the terminal put back in line mode meanwhile, take nothing of it: the
// time stopped does not count, the pause takes the terminal out of line mode
// again, and the key's rest, typed then, is neither echoed nor left for the
// shell.
TEST_F(MemprobeNaTerminaluTest, AStopInTheMiddleOfAKey)
{
    uruchom();
    wpisz("\x1b");
    usleep(20000);
    ASSERT_TRUE(p->zatrzymaj(10)) << "did not stop";
    usleep(300000);
    ASSERT_EQ(tcsetattr(terminal.slave, TCSANOW, &przed), 0);
    p->wznow();
    ASSERT_TRUE(surowy()) << "the terminal stayed in line mode";
    wpisz("[A");
    konczySie();
    EXPECT_EQ(echo(), "") << "echoed";
    EXPECT_EQ(reszta(), "") << "left for the next reader";
}

// The terminal hanging up in the middle of a key ends the pause at once.
TEST_F(MemprobeNaTerminaluTest, AHangUpInTheMiddleOfAKeyEndsIt)
{
    uruchom();
    wpisz("\x1b[1");
    usleep(50000);
    terminal.zamknijMaster();
    ASSERT_TRUE(p->czekaj(10)) << "still waiting after the hang-up";
    EXPECT_TRUE(p->zakonczonyZero()) << p->status;
    EXPECT_EQ(p->tekst, calyRaport + pauzaTekst);
}

// A wait that can no longer be made ends the pause at its next wake, rather
// than spinning: here the limit of open files, lowered from outside
// (prlimit), is below the three descriptors the pause waits on.
TEST_F(MemprobeNaTerminaluTest, AWaitThatFailsEndsThePause)
{
    // The sanitizer's leak check, at the end, opens files, which the limit
    // leaves none of.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    const std::string byly = sanitizer != nullptr ? sanitizer : "";
    setenv("ASAN_OPTIONS", (byly + ":detect_leaks=0").c_str(), 1);
    uruchom();
    if (sanitizer != nullptr)
        setenv("ASAN_OPTIONS", byly.c_str(), 1);
    else
        unsetenv("ASAN_OPTIONS");
    ASSERT_TRUE(p->ograniczPliki(1)) << strerror(errno);
    p->wznow();
    konczySie();
    EXPECT_EQ(p->tekst, calyRaport + pauzaTekst);
}

// With the terminal's output stopped and another program's line waiting for
// it, a signal still ends the program at once, the terminal as it was.
TEST_F(MemprobeNaTerminaluTest, ASignalWhileTheOutputIsStopped)
{
    uruchom();
    ASSERT_TRUE(surowy()) << "the pause did not take the terminal out of line mode";
    ASSERT_NO_FATAL_FAILURE(wstrzymajWyjscie());
    p->wyslij(SIGTERM);
    ASSERT_TRUE(p->czekaj(10)) << "still there after the signal";
    EXPECT_TRUE(WIFSIGNALED(p->status) && WTERMSIG(p->status) == SIGTERM) << p->status;
    EXPECT_TRUE(jakPrzedtem()) << "the terminal's settings were not given back";
}

// So too a continue takes the terminal out of line mode again at once.
TEST_F(MemprobeNaTerminaluTest, AContinueWhileTheOutputIsStopped)
{
    uruchom();
    ASSERT_TRUE(p->zatrzymaj(10)) << "did not stop";
    ASSERT_EQ(tcsetattr(terminal.slave, TCSANOW, &przed), 0);
    ASSERT_NO_FATAL_FAILURE(wstrzymajWyjscie());
    p->wznow();
    EXPECT_TRUE(surowy()) << "the terminal stayed in line mode";
    puscWyjscie();
    ASSERT_TRUE(p->czytajDo(zacheta + ponownie, 10)) << "no prompt after the continue:\n" << p->tekst;
    wpisz("k");
    konczySie();
}

// Keys typed while the program is stopped are the next reader's when a
// signal ends it there.
TEST_F(MemprobeNaTerminaluTest, ASignalLeavesWhatWasTypedForTheNextReader)
{
    uruchom();
    ASSERT_TRUE(surowy()) << "the pause did not take the terminal out of line mode";
    ASSERT_TRUE(p->zatrzymaj(10)) << "did not stop";
    wpisz("xyz");
    p->wyslij(SIGTERM);
    p->wznow();
    ASSERT_TRUE(p->czekaj(10)) << "still waiting after the signal";
    EXPECT_TRUE(WIFSIGNALED(p->status) && WTERMSIG(p->status) == SIGTERM) << p->status;
    EXPECT_TRUE(jakPrzedtem()) << "the terminal's settings were not given back";
    EXPECT_EQ(reszta(), "xyz");
}

// A signal that the parent blocked stays blocked: it ends nothing, and is
// still pending when the program ends.
TEST_F(MemprobeNaTerminaluTest, ASignalTheParentBlockedStaysBlocked)
{
    sigset_t usr1;
    sigset_t zwykle;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    sigprocmask(SIG_BLOCK, &usr1, &zwykle);
    uruchom();
    sigprocmask(SIG_SETMASK, &zwykle, nullptr);
    ASSERT_TRUE(surowy()) << "the pause did not take the terminal out of line mode";
    p->wyslij(SIGUSR1);
    EXPECT_FALSE(p->czekaj(0.5)) << "a blocked signal ended the pause";
    wpisz("k");
    konczySie();
}

// Stopped, then let go on after a shell put back only one of the settings
// that the pause changes, it sets that one again and writes its prompt again.
struct Ustawienie {
    const char* nazwa;
    void (*zmien)(termios&);
};

void PrintTo(const Ustawienie& u, std::ostream* os) { *os << u.nazwa; }

class MemprobeUstawienieTest : public MemprobeNaTerminaluTest, public ::testing::WithParamInterface<Ustawienie> {};

TEST_P(MemprobeUstawienieTest, AContinueSetsAgainWhatAShellPutBack)
{
    uruchom();
    ASSERT_TRUE(surowy()) << "the pause did not take the terminal out of line mode";
    termios wTrakcie;
    ASSERT_EQ(tcgetattr(terminal.slave, &wTrakcie), 0);
    ASSERT_TRUE(p->zatrzymaj(10)) << "did not stop";
    termios zmienione = wTrakcie;
    GetParam().zmien(zmienione);
    ASSERT_EQ(tcsetattr(terminal.slave, TCSANOW, &zmienione), 0);
    p->wznow();
    EXPECT_TRUE(czekajNa([&](const termios& t) { return takieSameUstawienia(t, wTrakcie); }))
        << "the setting was not set again";
    ASSERT_TRUE(p->czytajDo(zacheta + ponownie, 10)) << "no prompt after the continue:\n" << p->tekst;
    wpisz("k");
    konczySie();
}

INSTANTIATE_TEST_SUITE_P(Settings, MemprobeUstawienieTest, ::testing::Values(
    Ustawienie{"LineMode", [](termios& t) { t.c_lflag |= ICANON; }},
    Ustawienie{"Echo", [](termios& t) { t.c_lflag |= ECHO; }},
    Ustawienie{"Signals", [](termios& t) { t.c_lflag |= ISIG; }},
    Ustawienie{"Min0", [](termios& t) { t.c_cc[VMIN] = 0; }},
    Ustawienie{"Time5", [](termios& t) { t.c_cc[VTIME] = 5; }}),
    [](const ::testing::TestParamInfo<Ustawienie>& info) { return std::string(info.param.nazwa); });

// On a terminal that a parent or an earlier program left otherwise, the pause
// sets what it needs, MIN 1 and TIME 0 among it, and leaves the rest as it
// was: with the high bit stripped from each byte typed, a Polish letter's
// first byte is a plain key.
struct Poczatek {
    const char* nazwa;
    void (*zmien)(termios&);
    const char* klawisz;
};

void PrintTo(const Poczatek& p, std::ostream* os) { *os << p.nazwa; }

class MemprobePoczatekTest : public MemprobeNaTerminaluTest, public ::testing::WithParamInterface<Poczatek> {};

TEST_P(MemprobePoczatekTest, ChangesOnlyWhatItMust)
{
    termios t;
    ASSERT_EQ(tcgetattr(terminal.slave, &t), 0);
    GetParam().zmien(t);
    ASSERT_EQ(tcsetattr(terminal.slave, TCSANOW, &t), 0);
    uruchom();
    ASSERT_TRUE(surowy()) << "the pause did not take the terminal out of line mode";
    ustawioneTylkoCoMusi();
    wpisz(GetParam().klawisz);
    usleep(100000);
    wpisz("x");
    konczySie();
    EXPECT_EQ(reszta(), "x");
}

INSTANTIATE_TEST_SUITE_P(Terminals, MemprobePoczatekTest, ::testing::Values(
    Poczatek{"EchoNewLine", [](termios& t) { t.c_lflag |= ECHONL; }, "k"},
    Poczatek{"StripHighBit", [](termios& t) { t.c_iflag |= ISTRIP; }, "\xc5"},
    Poczatek{"Min0", [](termios& t) { t.c_cc[VMIN] = 0; }, "k"},
    Poczatek{"Min0Time5", [](termios& t) { t.c_cc[VMIN] = 0; t.c_cc[VTIME] = 5; }, "k"}),
    [](const ::testing::TestParamInfo<Poczatek>& info) { return std::string(info.param.nazwa); });

// Under job control, as an interactive shell that puts nothing back gives
// it. A stop from outside (kill -TSTP) gives the terminal back while the
// program is stopped; fg brings the pause back: out of line mode again, the
// prompt again, and one key, not echoed, ends it.
TEST_F(MemprobeNaTerminaluTest, AStopFromOutsideGivesTheTerminalBack)
{
    uruchomWSesji();
    s->wyslij(SIGTSTP);
    ASSERT_NO_FATAL_FAILURE(zatrzymanySygnalem(SIGTSTP));
    EXPECT_TRUE(jakPrzedtem()) << "stopped with the terminal out of line mode";
    ASSERT_TRUE(s->przejmij());
    ASSERT_TRUE(s->fg());
    ASSERT_TRUE(s->czytajDo(zacheta + ponownie, 10)) << "no prompt after fg:\n" << s->tekst;
    ASSERT_TRUE(surowy()) << "the terminal stayed in line mode";
    s->wyslij(SIGTSTP);
    ASSERT_NO_FATAL_FAILURE(zatrzymanySygnalem(SIGTSTP));
    EXPECT_TRUE(jakPrzedtem()) << "stopped again with the terminal out of line mode";
    ASSERT_TRUE(s->przejmij());
    fgPrzywracaPauze();
    EXPECT_EQ(s->tekst, calyRaport + zacheta + ponownie + ponownie + "\n");
}

// A stop from outside gives the terminal back and stops the program at once,
// also while its output is stopped and another program's line waits for it.
TEST_F(MemprobeNaTerminaluTest, AStopFromOutsideWhileTheOutputIsStopped)
{
    uruchomWSesji();
    ASSERT_NO_FATAL_FAILURE(wstrzymajWyjscie());
    s->wyslij(SIGTSTP);
    ASSERT_NO_FATAL_FAILURE(zatrzymanySygnalem(SIGTSTP));
    EXPECT_TRUE(jakPrzedtem()) << "stopped with the terminal out of line mode";
    puscWyjscie();
}

// Stopped from outside, the program has given the terminal back, and a shell
// has set it as it likes: a signal that then ends the program leaves the
// shell's settings alone.
TEST_F(MemprobeNaTerminaluTest, ASignalWhileStoppedLeavesTheShellsSettings)
{
    uruchomWSesji();
    s->wyslij(SIGTSTP);
    ASSERT_NO_FATAL_FAILURE(zatrzymanySygnalem(SIGTSTP));
    ASSERT_TRUE(s->przejmij());
    termios powloki = przed;
    powloki.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    ASSERT_EQ(tcsetattr(terminal.slave, TCSANOW, &powloki), 0);
    s->wyslij(SIGTERM);
    s->wyslij(SIGCONT);
    const std::optional<int> stan = s->zmiana(10);
    ASSERT_TRUE(stan) << "still there after the signal";
    EXPECT_TRUE(WIFSIGNALED(*stan) && WTERMSIG(*stan) == SIGTERM) << "status " << *stan;
    termios po;
    ASSERT_EQ(tcgetattr(terminal.slave, &po), 0);
    EXPECT_TRUE(takieSameUstawienia(po, powloki)) << "the shell's settings were changed";
}

// Keys typed before a stop from outside, while the prompt still waits for
// room, are kept: the terminal is given back with them.
TEST_F(MemprobeNaTerminaluTest, KeysTypedBeforeAStopAreKept)
{
    const UdawanaPamiec doRaportu("1200");
    PelnaRura rura(raport(1200).size());
    ASSERT_TRUE(rura.otwarta());
    ASSERT_NO_FATAL_FAILURE(uruchomWSesji(false, rura.zapis));
    rura.zamknijZapis();
    ASSERT_TRUE(surowy()) << "the pause did not take the terminal out of line mode";
    wpisz("ab");
    s->wyslij(SIGTSTP);
    ASSERT_NO_FATAL_FAILURE(zatrzymanySygnalem(SIGTSTP));
    EXPECT_TRUE(jakPrzedtem()) << "stopped with the terminal out of line mode";
    EXPECT_EQ(reszta(), "ab") << "the keys typed were not kept";
}

// Continued in the background, as by bg, the pause leaves the terminal to
// the group in the foreground: it stops, as any program that wants its
// terminal from the background, and a line typed for the shell is the
// shell's. fg brings it back as after any stop.
TEST_F(MemprobeNaTerminaluTest, ContinuedInTheBackgroundItLeavesTheTerminalAlone)
{
    uruchomWSesji();
    s->wyslij(SIGTSTP);
    ASSERT_NO_FATAL_FAILURE(zatrzymanySygnalem(SIGTSTP));
    ASSERT_TRUE(s->przejmij());
    ASSERT_TRUE(s->bg());
    ASSERT_NO_FATAL_FAILURE(zatrzymanySygnalem(SIGTTOU));
    EXPECT_TRUE(jakPrzedtem()) << "the settings were changed from the background";
    wpisz("ls\n");
    EXPECT_EQ(reszta(), "ls\n") << "the shell's line was not left for it";
    EXPECT_EQ(s->tekst, calyRaport + zacheta) << "written in the background";
    fgPrzywracaPauze();
}

// Started in the background, as with &, the pause stops at once, before it
// touches the terminal; after fg it takes its key as anywhere, whole.
TEST_F(MemprobeNaTerminaluTest, StartedInTheBackground)
{
    uruchomWSesji(true);
    ASSERT_NO_FATAL_FAILURE(zatrzymanySygnalem(SIGTTOU));
    EXPECT_TRUE(jakPrzedtem()) << "the settings were changed from the background";
    ASSERT_TRUE(s->czytajDo(calyRaport, 10)) << s->tekst;
    fgBierzeCalyKlawisz();
}

// A bg that comes just as the pause takes the terminal, after it found its
// group in the foreground (odebrany_terminal.cpp), stops it in that change,
// which is then interrupted: fg still brings the pause, its prompt and one
// whole key, with the terminal as it was. So too on a terminal that a parent
// left out of line mode already, where the settings alone do not show that
// the change was not made.
class MemprobeOdebranyTest : public MemprobeNaTerminaluTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MemprobeOdebranyTest, MovedToTheBackgroundAsItTakesTheTerminal)
{
    ASSERT_NO_FATAL_FAILURE(zapamietaj());
    if (GetParam()) {
        przed.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
        przed.c_cc[VMIN] = 1;
        przed.c_cc[VTIME] = 0;
        ASSERT_EQ(tcsetattr(terminal.slave, TCSANOW, &przed), 0);
    }
    const std::string byly = std::getenv("LD_PRELOAD");
    setenv("LD_PRELOAD", (byly + " " ODEBRANY_TERMINAL_PATH).c_str(), 1);
    s.emplace(MEMPROBE_PATH, terminal);
    setenv("LD_PRELOAD", byly.c_str(), 1);
    ASSERT_TRUE(s->uruchomiona());
    ASSERT_TRUE(s->czytajDo(calyRaport, 10)) << s->tekst;
    ASSERT_NO_FATAL_FAILURE(zatrzymanySygnalem(SIGTTOU));
    EXPECT_TRUE(jakPrzedtem()) << "the settings were changed from the background";
    fgBierzeCalyKlawisz();
}

INSTANTIATE_TEST_SUITE_P(Terminals, MemprobeOdebranyTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "OutOfLineMode" : "InLineMode");
                         });

// Where the parent ignores SIGTTOU, the terminal lets a program change it
// from the background: the pause still leaves it alone there, and waits for
// fg.
TEST_F(MemprobeNaTerminaluTest, StartedInTheBackgroundWithSigttouIgnored)
{
    signal(SIGTTOU, SIG_IGN);
    uruchomWSesji(true);
    signal(SIGTTOU, SIG_DFL);
    ASSERT_TRUE(s->czytajDo(calyRaport, 10)) << s->tekst;
    EXPECT_FALSE(s->zmiana(0.5)) << "stopped or ended in the background";
    EXPECT_TRUE(jakPrzedtem()) << "the settings were changed from the background";
    EXPECT_EQ(s->tekst, calyRaport) << "written in the background";
    ASSERT_TRUE(s->fg());
    ASSERT_TRUE(s->czytajDo(calyRaport + zacheta, 10)) << "no prompt after fg:\n" << s->tekst;
    ASSERT_TRUE(surowy()) << "the terminal stayed in line mode";
    wpisz("k");
    konczySieWSesji();
}

// Where the terminal's foreground group lies outside the program's pid
// namespace (w_przestrzeni.cpp), the program, in a group of its own, is not
// in the foreground, and its pause leaves the terminal alone, also where
// SIGTTOU is ignored.
TEST_F(MemprobeNaTerminaluTest, InTheBackgroundOfAnotherPidNamespace)
{
    ASSERT_NO_FATAL_FAILURE(zapamietaj());
    signal(SIGTTOU, SIG_IGN);
    s.emplace(W_PRZESTRZENI_PATH, terminal, true);
    signal(SIGTTOU, SIG_DFL);
    ASSERT_TRUE(s->uruchomiona());
    if (!s->czytajDo(calyRaport, 10) && s->tekst.rfind("Not checked: ", 0) == 0)
        GTEST_SKIP() << s->tekst;
    EXPECT_FALSE(s->czytajDo(calyRaport + zacheta, 0.5)) << "written in the background";
    EXPECT_TRUE(jakPrzedtem()) << "the settings were changed from the background";
    EXPECT_EQ(s->tekst, calyRaport) << "written in the background";
}

// A key typed once another group has the terminal stops the program when it
// reads (SIGTTIN), and fg brings it back after the shell put line mode back.
// Where SIGTTIN is ignored, that read fails instead, and ends the pause.
TEST_F(MemprobeNaTerminaluTest, AReadFromTheBackgroundStopsIt)
{
    uruchomWSesji();
    ASSERT_TRUE(s->przejmij());
    wpisz("l");
    ASSERT_NO_FATAL_FAILURE(zatrzymanySygnalem(SIGTTIN));
    ASSERT_EQ(tcsetattr(terminal.slave, TCSANOW, &przed), 0);
    EXPECT_EQ(reszta(), "l") << "the shell's key was not left for it";
    fgPrzywracaPauze();
}

// A signal that ends the program gives the terminal back also while another
// group has it, and ends the program at once: the terminal takes the change
// from the background.
TEST_F(MemprobeNaTerminaluTest, ASignalInTheBackgroundGivesTheTerminalBack)
{
    uruchomWSesji();
    ASSERT_TRUE(s->przejmij());
    s->wyslij(SIGTERM);
    const std::optional<int> stan = s->zmiana(10);
    ASSERT_TRUE(stan) << "still waiting after the signal";
    EXPECT_TRUE(WIFSIGNALED(*stan) && WTERMSIG(*stan) == SIGTERM) << "status " << *stan;
    EXPECT_TRUE(jakPrzedtem()) << "the terminal's settings were not given back";
}

TEST_F(MemprobeNaTerminaluTest, AFailedReadEndsThePause)
{
    signal(SIGTTIN, SIG_IGN);
    uruchomWSesji();
    signal(SIGTTIN, SIG_DFL);
    ASSERT_TRUE(s->przejmij());
    wpisz("l");
    konczySieWSesji();
    EXPECT_EQ(s->tekst, calyRaport + pauzaTekst);
}

// Once the pause has ended, the program is as it was before it: while its
// last line end waits for room on a full output, the terminal is as it was
// and stays so after a continue, and a signal has its old action, which ends
// or stops the program at once.
enum class PoPauzie { wznowienie, koniec, brakCzytelnika, zatrzymanie };

class MemprobePoPauzieTest : public MemprobeNaTerminaluTest, public ::testing::WithParamInterface<PoPauzie> {};

TEST_P(MemprobePoPauzieTest, TheProgramIsAsItWasBeforeThePause)
{
    const UdawanaPamiec doRaportu("1200");
    PelnaRura rura(raport(1200).size() + std::strlen(zacheta));
    ASSERT_TRUE(rura.otwarta());
    ASSERT_NO_FATAL_FAILURE(uruchomWSesji(false, rura.zapis));
    rura.zamknijZapis();
    ASSERT_TRUE(surowy()) << "the pause did not take the terminal out of line mode";
    ASSERT_TRUE(rura.zapelniona(10)) << "the prompt did not come";
    wpisz("k");
    ASSERT_TRUE(oddany()) << "the terminal's settings were not given back";
    EXPECT_FALSE(s->zmiana(0.3)) << "ended with no room for its last line end";
    std::optional<int> stan;
    switch (GetParam()) {
    case PoPauzie::wznowienie:
        s->wyslij(SIGSTOP);
        ASSERT_NO_FATAL_FAILURE(zatrzymanySygnalem(SIGSTOP));
        ASSERT_TRUE(s->fg());
        usleep(300000);
        EXPECT_TRUE(jakPrzedtem()) << "the continue changed the terminal's settings";
        EXPECT_EQ(rura.odczytaj(), raport(1200) + pauzaTekst);
        konczySieWSesji();
        return;
    case PoPauzie::koniec:
        s->wyslij(SIGTERM);
        stan = s->zmiana(10);
        ASSERT_TRUE(stan) << "still waiting after the signal";
        EXPECT_TRUE(WIFSIGNALED(*stan) && WTERMSIG(*stan) == SIGTERM) << *stan;
        break;
    case PoPauzie::brakCzytelnika:
        rura.zamknijOdczyt();
        stan = s->zmiana(10);
        ASSERT_TRUE(stan) << "still waiting with its reader gone";
        EXPECT_TRUE(WIFSIGNALED(*stan) && WTERMSIG(*stan) == SIGPIPE) << *stan;
        break;
    case PoPauzie::zatrzymanie:
        s->wyslij(SIGTSTP);
        ASSERT_NO_FATAL_FAILURE(zatrzymanySygnalem(SIGTSTP));
        ASSERT_TRUE(s->fg());
        EXPECT_EQ(rura.odczytaj(), raport(1200) + pauzaTekst);
        konczySieWSesji();
        return;
    }
    EXPECT_TRUE(jakPrzedtem()) << "the terminal's settings were not given back";
}

std::string nazwaPoPauzie(const ::testing::TestParamInfo<PoPauzie>& info)
{
    const char* const nazwy[] = {"Continue", "Term", "ReaderGone", "Tstp"};
    return nazwy[info.index];
}

INSTANTIATE_TEST_SUITE_P(Signals, MemprobePoPauzieTest,
                         ::testing::Values(PoPauzie::wznowienie, PoPauzie::koniec, PoPauzie::brakCzytelnika,
                                           PoPauzie::zatrzymanie),
                         nazwaPoPauzie);

#ifdef GDB_PATH
// The probe under gdb, on the fixture's terminal, with the pretended free
// store (the probe's, not gdb's), gdb running polecenia one after another;
// gdb's standard input is wejscie.
class MemprobeGdbTest : public MemprobeNaTerminaluTest {
protected:
    void uruchomPodGdb(const std::vector<std::string>& polecenia, int wejscie)
    {
        ASSERT_NO_FATAL_FAILURE(zapamietaj());
        const std::string udawana = std::getenv("LD_PRELOAD");
        std::vector<std::string> gdb = {GDB_PATH, "-nx", "-batch", "-ex", "set breakpoint pending on",
                                        "-ex", "set environment LD_PRELOAD " + udawana,
                                        "-ex", "tty " + std::string(ptsname(terminal.master))};
        for (const std::string& polecenie : polecenia) {
            gdb.push_back("-ex");
            gdb.push_back(polecenie);
        }
        gdb.push_back(MEMPROBE_PATH);
        unsetenv("LD_PRELOAD");
        p.emplace(gdb, wejscie);
        setenv("LD_PRELOAD", udawana.c_str(), 1);
    }

    // Reads the terminal until it ends with koncowka; false, with the reason
    // in powod, if gdb cannot trace the probe here, which it says there.
    bool naEkranie(const std::string& koncowka, std::string& tekst, std::string& powod)
    {
        const auto koniec = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!::konczySie(tekst, koncowka) && tekst.find("warning: ptrace: ") == std::string::npos &&
               czytajRaz(terminal.master, tekst, koniec)) {
        }
        if (tekst.find("warning: ptrace: ") == std::string::npos)
            return true;
        powod = tekst;
        return false;
    }
};

// A continue that comes just as the pause is about to wait, once it has
// looked at what the handlers noted, still ends the wait: gdb holds the probe
// at the entry to poll, puts the terminal back in line mode, as a shell does
// while a program is stopped, and delivers SIGCONT right there. The pause
// takes the terminal out of line mode again and writes its prompt again.
TEST_F(MemprobeGdbTest, AContinueJustBeforeTheWaitIsSeen)
{
    const std::string nazwa = ptsname(terminal.master);
    const int pusty = open("/dev/null", O_RDONLY | O_CLOEXEC);
    uruchomPodGdb({"break poll", "run", "shell stty -F " + nazwa + " icanon echo isig", "delete", "signal SIGCONT"},
                  pusty);
    close(pusty);
    const std::string dwieZachety = naTerminalu(zacheta + ponownie);
    std::string tekst;
    std::string powod;
    if (!naEkranie(dwieZachety, tekst, powod))
        GTEST_SKIP() << "gdb cannot trace the probe here:\n" << powod;
    ASSERT_TRUE(::konczySie(tekst, dwieZachety)) << "no prompt after the continue:\n" << tekst << "\ngdb:\n" << p->tekst;
    ASSERT_TRUE(surowy()) << "the terminal stayed in line mode";
    wpisz("k");
    konczySie();
}

// A terminal that hangs up just as the pause takes it out of line mode, where
// the parent ignores SIGHUP, ends the pause: gdb holds the probe at that
// change until the terminal has hung up.
TEST_F(MemprobeGdbTest, AHangUpAsThePauseTakesTheTerminalEndsIt)
{
    int rura[2];
    ASSERT_EQ(pipe2(rura, O_CLOEXEC), 0);
    signal(SIGHUP, SIG_IGN);
    // The hang-up sends SIGHUP and SIGCONT, which gdb passes on.
    uruchomPodGdb({"handle SIGHUP nostop noprint pass", "handle SIGCONT nostop noprint pass", "break tcsetattr",
                   "run", "shell echo held; read ready", "delete", "continue"},
                  rura[0]);
    signal(SIGHUP, SIG_DFL);
    close(rura[0]);
    std::string tekst;
    std::string powod;
    if (!naEkranie(naTerminalu(calyRaport), tekst, powod))
        GTEST_SKIP() << "gdb cannot trace the probe here:\n" << powod;
    ASSERT_TRUE(p->czytajDo("held\n", 20)) << "gdb did not hold the probe:\n" << p->tekst;
    terminal.zamknijMaster();
    ASSERT_EQ(write(rura[1], "\n", 1), 1);
    close(rura[1]);
    ASSERT_TRUE(p->czekaj(10)) << "still waiting after the hang-up:\n" << p->tekst;
    EXPECT_NE(p->tekst.find("exited normally"), std::string::npos) << p->tekst;
}
#endif

// A second stop, while the prompt written again after the first still waits
// for room, takes the terminal out of line mode again too, and writes the
// prompt a third time; one unechoed key then ends the pause.
TEST_F(MemprobeNaTerminaluTest, ASecondStopWhileThePromptWaitsForRoom)
{
    const UdawanaPamiec doRaportu("1200");
    PelnaRura rura(raport(1200).size() + std::strlen(zacheta));
    ASSERT_TRUE(rura.otwarta());
    ASSERT_NO_FATAL_FAILURE(zapamietaj());
    p.emplace(MEMPROBE_PATH, terminal.slave, rura.zapis);
    rura.zamknijZapis();
    ASSERT_TRUE(rura.zapelniona(10)) << "the prompt did not come";
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(p->zatrzymaj(10)) << "did not stop";
        ASSERT_EQ(tcsetattr(terminal.slave, TCSANOW, &przed), 0);
        p->wznow();
        ASSERT_TRUE(surowy()) << "the terminal stayed in line mode after stop " << i + 1;
    }
    wpisz("k");
    EXPECT_EQ(rura.odczytaj(), raport(1200) + zacheta + ponownie + ponownie + "\n");
    konczySie();
    EXPECT_EQ(echo(), "") << "the key was echoed";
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
    // At the pause, the prompt waits for room in poll: no more than the write
    // call that found none.
    termios teraz = przed;
    for (int i = 0; i < 1000 && tcgetattr(terminal.slave, &teraz) == 0 && (teraz.c_lflag & (ICANON | ECHO)); ++i)
        usleep(10000);
    ASSERT_FALSE(teraz.c_lflag & (ICANON | ECHO)) << "the pause did not take the terminal out of line mode";
    const std::optional<Wywolania> przedCzekaniem = p.wywolania();
    EXPECT_FALSE(p.czekaj(1)) << "ended with no room for its prompt";
    const std::optional<Wywolania> poCzekaniu = p.wywolania();
    if (przedCzekaniem && poCzekaniu) {
        EXPECT_LE(poCzekaniu->zapisy - przedCzekaniem->zapisy, 2) << "write calls in a second of a full output";
    }

    ASSERT_TRUE(p.zatrzymaj(10)) << "did not stop";
    ASSERT_EQ(tcsetattr(terminal.slave, TCSANOW, &przed), 0);
    p.wznow();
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
