// Runs the built memprobe as a child process, on the pretended free store
// (udawana_pamiec.cpp), and checks its pause: on a pipe, on a pseudo-terminal
// in every state a parent or a shell may leave one in, through stops and
// continues, and however the pause ends. Where the program's output goes to
// a terminal of its own, apart from the one its keys come from, the test
// reads there exactly what the program wrote, and at the keys' terminal what
// that terminal echoes.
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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <dirent.h>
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

// While it lives, the programs the test starts have what przy_wzieciu.cpp
// makes happen as the pause takes the terminal, which tryb names.
class PrzyWzieciu {
public:
    explicit PrzyWzieciu(const char* tryb) : poprzedni(std::getenv("LD_PRELOAD"))
    {
        setenv("LD_PRELOAD", (poprzedni + " " PRZY_WZIECIU_PATH).c_str(), 1);
        setenv("PRZY_WZIECIU", tryb, 1);
    }
    ~PrzyWzieciu()
    {
        setenv("LD_PRELOAD", poprzedni.c_str(), 1);
        unsetenv("PRZY_WZIECIU");
    }

    PrzyWzieciu(const PrzyWzieciu&) = delete;
    PrzyWzieciu& operator=(const PrzyWzieciu&) = delete;

private:
    std::string poprzedni;
};

// Whether process pid uses next to no processor time in a second and a half,
// as a program that waits without spinning; also where the kernel does not
// say.
bool spi(pid_t pid)
{
    const std::optional<double> przed = sekundyProcesu(pid);
    usleep(1500000);
    const std::optional<double> po = sekundyProcesu(pid);
    return !przed || !po || *po - *przed < 0.1;
}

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
        ASSERT_TRUE(tylkoWyjscie(ekran));
        if (klawiatura.jestTerminalem())
            p.emplace(MEMPROBE_PATH, klawiatura.wejscie, ekran);
        else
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
    Terminal ekran;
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
    const Terminal ekran;
    ASSERT_TRUE(terminal.otwarty());
    ASSERT_TRUE(tylkoWyjscie(ekran));
    ASSERT_EQ(write(terminal.master, "k", 1), 1);
    const UdawanaPamiec pamiec;
    Proces p(MEMPROBE_PATH, terminal.slave, ekran);
    ASSERT_TRUE(p.czekaj(10)) << "still waiting, with a key typed:\n" << p.tekst;
    EXPECT_TRUE(p.zakonczonyZero()) << p.status;
    EXPECT_EQ(p.tekst, calyRaport + pauzaTekst);
}

// The pause on a pseudo-terminal that is its standard input, the report and
// the prompt going to a terminal of their own (ekran): the keys' terminal
// shows at its master end only what it echoes.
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
        p.emplace(MEMPROBE_PATH, terminal.slave, ekran);
        ASSERT_TRUE(p->czytajDo(zacheta, 60)) << p->tekst;
    }

    // Starts the probe in a session of the terminal's own, as a shell does, in
    // the foreground, where it waits until the prompt shows and the terminal
    // is out of line mode, unless doZachety is false, or elsewhere, as start
    // says.
    void uruchomWSesji(Sesja::Start start = Sesja::Start::pierwszyPlan, bool doZachety = true)
    {
        ASSERT_NO_FATAL_FAILURE(zapamietaj());
        s.emplace(std::vector<std::string>{MEMPROBE_PATH}, terminal, ekran, start);
        ASSERT_TRUE(s->uruchomiona());
        if (start != Sesja::Start::pierwszyPlan || !doZachety)
            return;
        ASSERT_TRUE(s->czytajDo(zacheta, 60)) << s->tekst;
        ASSERT_TRUE(surowy()) << "the pause did not take the terminal out of line mode";
    }

    // Before the probe starts: the output terminal's output is stopped, as by
    // Ctrl-S, just as the pause begins (przy_wzieciu.cpp), when the report has
    // gone through. The prompt then waits for room, and, the output being
    // non-blocking, the probe waits for it in poll.
    void wstrzymanaZacheta()
    {
        przyWzieciu.emplace("wstrzymane");
        ASSERT_TRUE(tylkoWyjscie(ekran, true));
    }

    // The output terminal's output goes on, as after Ctrl-Q.
    void puscEkran() { ASSERT_EQ(tcflow(ekran.slave, TCOON), 0); }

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
        ASSERT_TRUE(tylkoWyjscie(ekran));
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

    // Once the pause takes the terminal for the first time: the prompt, the
    // terminal out of line mode, and one whole key ends it, with the terminal
    // as it was and nothing left for the shell.
    void bierzeCalyKlawisz()
    {
        ASSERT_TRUE(s->czytajDo(calyRaport + zacheta, 10)) << "no prompt:\n" << s->tekst;
        ASSERT_TRUE(surowy()) << "the terminal stayed in line mode";
        wpisz("\x1b[A");
        konczySieWSesji();
        EXPECT_EQ(s->tekst, calyRaport + pauzaTekst);
        EXPECT_EQ(reszta(), "") << "left for the next reader";
    }

    // After a stop that came before the pause wrote its prompt, fg brings the
    // pause as above.
    void fgBierzeCalyKlawisz()
    {
        ASSERT_TRUE(s->fg());
        bierzeCalyKlawisz();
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
    Terminal ekran;
    termios przed{};
    const UdawanaPamiec pamiec;
    std::optional<PrzyWzieciu> przyWzieciu;
    std::optional<Proces> p;
    std::optional<Sesja> s;
    pid_t pisarz = -1;
};

// Where the output is not a terminal, as when it goes to a pager (memprobe |
// less) or to a file, the pause leaves the terminal alone, so that a pager
// may set it as it likes: the settings never change, and a line ends the
// pause, taken whole. So too where nothing can be written, the output closed
// or full. On the pipe every slot is used, and the last has room for the
// report, the prompt and the line end alone: poll calls it full, yet each
// write fits.
class MemprobeBezEkranuTest : public MemprobeNaTerminaluTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MemprobeBezEkranuTest, LeavesTheTerminalAlone)
{
    ASSERT_NO_FATAL_FAILURE(zapamietaj());
    const std::string cel = GetParam();
    PelnaRura rura(calyRaport.size() + pauzaTekst.size());
    ASSERT_TRUE(rura.otwarta());
    int wyjscie = rura.zapis;
    if (cel != "pipe")
        wyjscie = cel == "closed" ? -1 : open(cel.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_TRUE(cel == "closed" || wyjscie >= 0) << cel;
    p.emplace(MEMPROBE_PATH, terminal.slave, wyjscie);
    if (cel != "pipe" && wyjscie >= 0)
        close(wyjscie);
    rura.zamknijZapis();
    EXPECT_FALSE(p->czekaj(0.5)) << "ended without a key";
    EXPECT_TRUE(jakPrzedtem()) << "the pause changed the terminal's settings";
    wpisz("abc\n");
    ASSERT_NO_FATAL_FAILURE(konczySie());
    EXPECT_EQ(reszta(), "") << "left for the next reader";
    EXPECT_EQ(p->tekst, "") << "standard error";
    if (cel == "pipe") {
        EXPECT_EQ(rura.odczytaj(), calyRaport + pauzaTekst);
    }
}

std::string nazwaWyjscia(const ::testing::TestParamInfo<const char*>& info)
{
    const char* const nazwy[] = {"Pipe", "Closed", "DevFull"};
    return nazwy[info.index];
}

INSTANTIATE_TEST_SUITE_P(Outputs, MemprobeBezEkranuTest, ::testing::Values("pipe", "closed", "/dev/full"),
                         nazwaWyjscia);

// Where the output is not a terminal, the end of input at the terminal,
// Ctrl-D, ends the pause at once, also after its prompt waited for room on a
// full output.
TEST_F(MemprobeNaTerminaluTest, WithTheOutputElsewhereCtrlDEndsThePause)
{
    ASSERT_NO_FATAL_FAILURE(zapamietaj());
    PelnaRura rura(calyRaport.size());
    ASSERT_TRUE(rura.otwarta());
    p.emplace(MEMPROBE_PATH, terminal.slave, rura.zapis);
    rura.zamknijZapis();
    ASSERT_TRUE(rura.zapelniona(10)) << "the report did not come";
    EXPECT_FALSE(p->czekaj(0.3)) << "ended with no room for its prompt";
    std::string tekst = rura.odczytajTeraz();
    for (int i = 0; i < 1000 && !::konczySie(tekst, zacheta); ++i) {
        usleep(10000);
        tekst += rura.odczytajTeraz();
    }
    ASSERT_EQ(tekst, calyRaport + zacheta);
    wpisz("\x04");
    ASSERT_NO_FATAL_FAILURE(konczySie());
    EXPECT_EQ(tekst + rura.odczytaj(), calyRaport + pauzaTekst);
}

// memprobe | less: the pager takes the terminal out of line mode, as it
// does, and whichever program reads a key first has it. If the probe does,
// it ends, and the pager's settings are left to it. If the pager does and
// quits, giving back what it found, the probe's next key ends it, at its
// line end to a pager gone, as that ends any writer; the terminal stays as
// the pager gave it back.
TEST_F(MemprobeNaTerminaluTest, APagersSettingsAreLeftToIt)
{
    ASSERT_NO_FATAL_FAILURE(zapamietaj());
    p.emplace(MEMPROBE_PATH, terminal.slave);
    ASSERT_TRUE(p->czytajDo(zacheta, 60)) << p->tekst;
    termios pager = przed;
    pager.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    pager.c_cc[VMIN] = 1;
    pager.c_cc[VTIME] = 0;
    ASSERT_EQ(tcsetattr(terminal.slave, TCSANOW, &pager), 0);
    wpisz("q");
    ASSERT_TRUE(p->czekaj(10)) << "still waiting after a key";
    EXPECT_TRUE(p->zakonczonyZero()) << p->status;
    termios po;
    ASSERT_EQ(tcgetattr(terminal.slave, &po), 0);
    EXPECT_TRUE(takieSameUstawienia(po, pager)) << "the pager's settings were changed";
    EXPECT_EQ(p->tekst, calyRaport + pauzaTekst);
}

TEST_F(MemprobeNaTerminaluTest, AfterThePagerQuitsALineEndsIt)
{
    ASSERT_NO_FATAL_FAILURE(zapamietaj());
    p.emplace(MEMPROBE_PATH, terminal.slave);
    ASSERT_TRUE(p->czytajDo(zacheta, 60)) << p->tekst;
    p->zamknijOdczyt();
    EXPECT_FALSE(p->czekaj(0.3)) << "ended without a key";
    wpisz("\n");
    ASSERT_TRUE(p->czekaj(10)) << "still waiting after a line";
    EXPECT_TRUE(WIFSIGNALED(p->status) && WTERMSIG(p->status) == SIGPIPE) << p->status;
    EXPECT_TRUE(jakPrzedtem()) << "the terminal's settings were changed";
}

// Where the output is not a terminal, the pause waits without spinning, and
// without touching the terminal, also where a parent left it non-blocking or
// with MIN 0, where a read gives nothing at once; a line typed later ends it.
class MemprobeBezEkranuKlawiaturaTest : public ::testing::TestWithParam<Klawiatura::Rodzaj> {};

TEST_P(MemprobeBezEkranuKlawiaturaTest, WaitsForALineTypedLater)
{
    const UdawanaPamiec pamiec;
    Klawiatura klawiatura(GetParam());
    ASSERT_TRUE(klawiatura.otwarta());
    Proces p(MEMPROBE_PATH, klawiatura.wejscie);
    ASSERT_TRUE(p.czytajDo(zacheta, 60)) << p.tekst;
    bool bezPomiaru = false;
    ASSERT_NO_FATAL_FAILURE(czekaBezWirowania(p, &bezPomiaru));
    ASSERT_EQ(write(klawiatura.klawisze, "k\n", 2), 2);
    ASSERT_TRUE(p.czekaj(5)) << "still waiting";
    EXPECT_TRUE(p.zakonczonyZero()) << p.status;
    EXPECT_EQ(p.tekst, calyRaport + pauzaTekst);
    EXPECT_TRUE(klawiatura.bezZmian()) << "the input's flags or settings were changed";
    EXPECT_EQ(klawiatura.reszta(), "");
    if (bezPomiaru)
        GTEST_SKIP() << "the kernel counts neither a process's calls (/proc/PID/io) nor its processor time "
                        "(/proc/PID/stat) here: whether the pause waited without spinning is not checked";
}

INSTANTIATE_TEST_SUITE_P(Inputs, MemprobeBezEkranuKlawiaturaTest,
                         ::testing::Values(Klawiatura::terminal, Klawiatura::terminalMin0,
                                           Klawiatura::terminalMin0Time, Klawiatura::terminalLineMin0),
                         [](const ::testing::TestParamInfo<Klawiatura::Rodzaj>& info) {
                             return std::string(Klawiatura::nazwa(info.param));
                         });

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
// sequence's parameters hold, which ends it. Alt and a key is two bytes, and
// a sequence ends at its final byte, also after parameters.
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
    Dalej{"CtrlArrowRight", "\x1b[1;5C", 100},
    Dalej{"AltX", "\x1bx", 100},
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

// An output that fails at the pause, its terminal hung up while the prompt
// waits for room there, loses the prompt, but not the pause, and takes no
// more of the pause's time: the pause does not spin on it, nor wait for it
// after a stop and a continue, and one key still ends it, with the terminal
// as it was.
TEST_F(MemprobeNaTerminaluTest, AnOutputThatFailsLosesThePromptNotThePause)
{
    ASSERT_NO_FATAL_FAILURE(wstrzymanaZacheta());
    ASSERT_NO_FATAL_FAILURE(zapamietaj());
    p.emplace(MEMPROBE_PATH, terminal.slave, ekran);
    ASSERT_TRUE(p->czytajDo(calyRaport, 60)) << p->tekst;
    ASSERT_TRUE(surowy()) << "the pause did not take the terminal out of line mode";
    p->zamknijOdczyt();
    ekran.zamknijMaster();
    ASSERT_NO_FATAL_FAILURE(czekaBezWirowania(*p));
    zatrzymajIWznow();
    ASSERT_TRUE(surowy()) << "the terminal stayed in line mode";
    ASSERT_NO_FATAL_FAILURE(czekaBezWirowania(*p));
    wpisz("k");
    konczySie();
    EXPECT_EQ(echo(), "") << "echoed";
}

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
    wpisz("\x1b[");
    usleep(20000);
    ASSERT_TRUE(p->zatrzymaj(10)) << "did not stop";
    usleep(300000);
    ASSERT_EQ(tcsetattr(terminal.slave, TCSANOW, &przed), 0);
    p->wznow();
    ASSERT_TRUE(surowy()) << "the terminal stayed in line mode";
    wpisz("A");
    konczySie();
    EXPECT_EQ(p->tekst, calyRaport + pauzaTekst) << "a prompt in the middle of the key";
    EXPECT_EQ(echo(), "") << "echoed";
    EXPECT_EQ(reszta(), "") << "left for the next reader";
}

// The pause looks at the terminal's settings at a continue only: a change
// that another program makes while the pause has the terminal, with no
// signal, stays until then, for the whole of a key typed meanwhile. The
// pause's end gives back what it found.
TEST_F(MemprobeNaTerminaluTest, ASettingChangedWithNoSignalIsLookedAtAtTheNextContinue)
{
    uruchom();
    zatrzymajIWznow();
    ASSERT_TRUE(surowy()) << "the terminal stayed in line mode";
    ASSERT_TRUE(p->czytajDo(ponownie, 10)) << p->tekst;
    termios inny;
    ASSERT_EQ(tcgetattr(terminal.slave, &inny), 0);
    inny.c_lflag |= ECHO;
    ASSERT_EQ(tcsetattr(terminal.slave, TCSANOW, &inny), 0);
    for (const char* bajt : {"\x1b", "["}) {
        wpisz(bajt);
        usleep(50000);
        termios teraz;
        ASSERT_EQ(tcgetattr(terminal.slave, &teraz), 0);
        EXPECT_TRUE(teraz.c_lflag & ECHO) << "the pause took the terminal back with no continue";
    }
    wpisz("A");
    konczySie();
    EXPECT_EQ(p->tekst, calyRaport + zacheta + ponownie + "\n");
}

// A terminal that cannot be taken out of line mode at the first try, as one
// that hangs up just then (przy_wzieciu.cpp), where no SIGHUP reaches a
// program that does not lead the session, has no key to give: the pause
// ends at once, with no prompt.
TEST_F(MemprobeNaTerminaluTest, AFailedFirstTakeEndsThePause)
{
    ASSERT_NO_FATAL_FAILURE(zapamietaj());
    przyWzieciu.emplace("eio");
    p.emplace(MEMPROBE_PATH, terminal.slave, ekran);
    konczySie();
    EXPECT_EQ(p->tekst, calyRaport + "\n");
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
// (prlimit), is below the descriptors the pause waits on, three where it
// takes the terminal, one where the output is not a terminal.
class MemprobeNiemozliweCzekanieTest : public MemprobeNaTerminaluTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MemprobeNiemozliweCzekanieTest, AWaitThatFailsEndsThePause)
{
    const bool naEkranie = GetParam();
    // The sanitizer's leak check, at the end, opens files, which the limit
    // leaves none of.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    const std::string byly = sanitizer != nullptr ? sanitizer : "";
    setenv("ASAN_OPTIONS", (byly + ":detect_leaks=0").c_str(), 1);
    ASSERT_NO_FATAL_FAILURE(zapamietaj());
    if (naEkranie)
        p.emplace(MEMPROBE_PATH, terminal.slave, ekran);
    else
        p.emplace(MEMPROBE_PATH, terminal.slave);
    if (sanitizer != nullptr)
        setenv("ASAN_OPTIONS", byly.c_str(), 1);
    else
        unsetenv("ASAN_OPTIONS");
    ASSERT_TRUE(p->czytajDo(zacheta, 60)) << p->tekst;
    ASSERT_TRUE(p->ograniczPliki(naEkranie ? 1 : 0)) << strerror(errno);
    ASSERT_TRUE(p->zatrzymaj(10)) << "did not stop";
    p->wznow();
    konczySie();
    EXPECT_EQ(p->tekst, calyRaport + pauzaTekst);
}

INSTANTIATE_TEST_SUITE_P(Outputs, MemprobeNiemozliweCzekanieTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Terminal" : "Pipe");
                         });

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
// it. A stop from outside (kill -TSTP, and so too -TTIN and -TTOU) gives the
// terminal back while the program is stopped by that signal; fg brings the
// pause back: out of line mode again, the prompt again, and one key, not
// echoed, ends it.
class MemprobeZatrzymanieTest : public MemprobeNaTerminaluTest, public ::testing::WithParamInterface<int> {};

TEST_P(MemprobeZatrzymanieTest, AStopFromOutsideGivesTheTerminalBack)
{
    uruchomWSesji();
    s->wyslij(GetParam());
    ASSERT_NO_FATAL_FAILURE(zatrzymanySygnalem(GetParam()));
    EXPECT_TRUE(jakPrzedtem()) << "stopped with the terminal out of line mode";
    ASSERT_TRUE(s->przejmij());
    ASSERT_TRUE(s->fg());
    ASSERT_TRUE(s->czytajDo(zacheta + ponownie, 10)) << "no prompt after fg:\n" << s->tekst;
    ASSERT_TRUE(surowy()) << "the terminal stayed in line mode";
    s->wyslij(GetParam());
    ASSERT_NO_FATAL_FAILURE(zatrzymanySygnalem(GetParam()));
    EXPECT_TRUE(jakPrzedtem()) << "stopped again with the terminal out of line mode";
    ASSERT_TRUE(s->przejmij());
    fgPrzywracaPauze();
    EXPECT_EQ(s->tekst, calyRaport + zacheta + ponownie + ponownie + "\n");
}

std::string nazwaZatrzymania(const ::testing::TestParamInfo<int>& info)
{
    const char* const nazwy[] = {"Tstp", "Ttin", "Ttou"};
    return nazwy[info.index];
}

INSTANTIATE_TEST_SUITE_P(Signals, MemprobeZatrzymanieTest, ::testing::Values(SIGTSTP, SIGTTIN, SIGTTOU),
                         nazwaZatrzymania);

// A second stop from outside that comes as the pause gives the terminal back
// at the first (przy_wzieciu.cpp) is kept: the program stops once with the
// terminal as it was, and, after fg, once more, as a shell's two kill -TSTP
// ask. Each fg brings the pause back.
TEST_F(MemprobeNaTerminaluTest, ASecondStopAsTheFirstGivesTheTerminalBack)
{
    przyWzieciu.emplace("drugie");
    uruchomWSesji();
    s->wyslij(SIGTSTP);
    ASSERT_NO_FATAL_FAILURE(zatrzymanySygnalem(SIGTSTP));
    EXPECT_TRUE(jakPrzedtem()) << "stopped with the terminal out of line mode";
    ASSERT_TRUE(s->przejmij());
    ASSERT_TRUE(s->fg());
    ASSERT_NO_FATAL_FAILURE(zatrzymanySygnalem(SIGTSTP));
    EXPECT_TRUE(jakPrzedtem()) << "stopped again with the terminal out of line mode";
    ASSERT_TRUE(s->przejmij());
    fgPrzywracaPauze();
}

// What a shell sets while the program is stopped, such as another interrupt
// key, is what the pause takes again after fg, and what it gives back at its
// end.
TEST_F(MemprobeNaTerminaluTest, ASettingChangedWhileStoppedIsKept)
{
    uruchomWSesji();
    s->wyslij(SIGTSTP);
    ASSERT_NO_FATAL_FAILURE(zatrzymanySygnalem(SIGTSTP));
    ASSERT_TRUE(s->przejmij());
    przed.c_cc[VINTR] = 0x18; // stty intr ^X
    ASSERT_EQ(tcsetattr(terminal.slave, TCSANOW, &przed), 0);
    fgPrzywracaPauze();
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
// room, without spinning, are kept: the terminal is given back with them.
TEST_F(MemprobeNaTerminaluTest, KeysTypedBeforeAStopAreKept)
{
    ASSERT_NO_FATAL_FAILURE(wstrzymanaZacheta());
    ASSERT_NO_FATAL_FAILURE(uruchomWSesji(Sesja::Start::pierwszyPlan, false));
    ASSERT_TRUE(s->czytajDo(calyRaport, 60)) << s->tekst;
    ASSERT_TRUE(surowy()) << "the pause did not take the terminal out of line mode";
    EXPECT_TRUE(spi(s->program)) << "the prompt's wait for room spun";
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
    uruchomWSesji(Sesja::Start::tlo);
    ASSERT_NO_FATAL_FAILURE(zatrzymanySygnalem(SIGTTOU));
    EXPECT_TRUE(jakPrzedtem()) << "the settings were changed from the background";
    ASSERT_TRUE(s->czytajDo(calyRaport, 10)) << s->tekst;
    fgBierzeCalyKlawisz();
}

// A bg that comes just as the pause takes the terminal, after it found its
// group in the foreground (przy_wzieciu.cpp), stops it in that change,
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
    przyWzieciu.emplace("tlo");
    s.emplace(std::vector<std::string>{MEMPROBE_PATH}, terminal, ekran);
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
// from the background, and the program cannot stop itself there: the pause
// still leaves the terminal alone, and a line typed for the shell, and waits
// without spinning until it is in the foreground. It finds that out also
// where the shell's fg, as bash's and zsh's of a job that runs, sends no
// continue. Then its prompt, out of line mode, and one key.
class MemprobeTtouIgnorowanyTest : public MemprobeNaTerminaluTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MemprobeTtouIgnorowanyTest, StartedInTheBackgroundItWaitsForTheForeground)
{
    signal(SIGTTOU, SIG_IGN);
    uruchomWSesji(Sesja::Start::tlo);
    signal(SIGTTOU, SIG_DFL);
    ASSERT_TRUE(s->czytajDo(calyRaport, 10)) << s->tekst;
    wpisz("ls\n");
    EXPECT_FALSE(s->zmiana(0.5)) << "stopped or ended in the background";
    EXPECT_TRUE(spi(s->program)) << "the pause spun in the background";
    EXPECT_TRUE(jakPrzedtem()) << "the settings were changed from the background";
    EXPECT_EQ(reszta(), "ls\n") << "the shell's line was not left for it";
    EXPECT_EQ(s->tekst, calyRaport) << "written in the background";
    ASSERT_TRUE(GetParam() ? s->fg() : s->dajTerminal());
    bierzeCalyKlawisz();
}

INSTANTIATE_TEST_SUITE_P(Shells, MemprobeTtouIgnorowanyTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "FgWithAContinue" : "FgWithoutAContinue");
                         });

// With SIGTTOU ignored, in the background, the terminal is the foreground
// job's: a stop from outside writes none of the settings the pause found
// there, and the prompt, waiting for room on an output that is stopped, is
// not waited for there once the output goes on, which would spin.
TEST_F(MemprobeNaTerminaluTest, WithSigttouIgnoredTheTerminalStaysTheForegroundJobs)
{
    signal(SIGTTOU, SIG_IGN);
    uruchomWSesji(Sesja::Start::tlo);
    signal(SIGTTOU, SIG_DFL);
    ASSERT_TRUE(s->czytajDo(calyRaport, 10)) << s->tekst;
    termios zadania = przed;
    zadania.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ASSERT_EQ(tcsetattr(terminal.slave, TCSANOW, &zadania), 0);
    s->wyslij(SIGTSTP);
    ASSERT_NO_FATAL_FAILURE(zatrzymanySygnalem(SIGTSTP));
    termios po;
    ASSERT_EQ(tcgetattr(terminal.slave, &po), 0);
    EXPECT_TRUE(takieSameUstawienia(po, zadania)) << "the foreground job's settings were changed";
}

TEST_F(MemprobeNaTerminaluTest, WithSigttouIgnoredAnOutputItMayNotWriteIsNotWaitedFor)
{
    ASSERT_NO_FATAL_FAILURE(wstrzymanaZacheta());
    signal(SIGTTOU, SIG_IGN);
    uruchomWSesji(Sesja::Start::pierwszyPlan, false);
    signal(SIGTTOU, SIG_DFL);
    ASSERT_TRUE(s->czytajDo(calyRaport, 60)) << s->tekst;
    ASSERT_TRUE(surowy()) << "the pause did not take the terminal out of line mode";
    s->wyslij(SIGTSTP);
    ASSERT_NO_FATAL_FAILURE(zatrzymanySygnalem(SIGTSTP));
    ASSERT_TRUE(s->przejmij());
    ASSERT_TRUE(s->bg());
    puscEkran();
    EXPECT_FALSE(s->zmiana(0.5)) << "stopped or ended in the background";
    EXPECT_TRUE(spi(s->program)) << "the pause spun in the background";
    EXPECT_EQ(s->tekst, calyRaport) << "written in the background";
    ASSERT_TRUE(s->dajTerminal());
    ASSERT_TRUE(s->czytajDo(calyRaport + zacheta + ponownie, 10)) << "no prompt after fg:\n" << s->tekst;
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
    s.emplace(std::vector<std::string>{W_PRZESTRZENI_PATH}, terminal, ekran, Sesja::Start::tlo);
    signal(SIGTTOU, SIG_DFL);
    ASSERT_TRUE(s->uruchomiona());
    if (!s->czytajDo(calyRaport, 10) && s->tekst.rfind("Not checked: ", 0) == 0)
        GTEST_SKIP() << s->tekst;
    EXPECT_FALSE(s->czytajDo(calyRaport + zacheta, 0.5)) << "written in the background";
    EXPECT_TRUE(jakPrzedtem()) << "the settings were changed from the background";
    EXPECT_EQ(s->tekst, calyRaport) << "written in the background";
}

// The first process of a pid namespace, in its parent's group, as
// unshare -pf memprobe runs it, sees no number for its group or for the
// terminal's foreground group. In the foreground the pause takes its key as
// anywhere. In the background the terminal refuses the take, which stops the
// rest of the job, and the pause, which no stop reaches there, waits without
// spinning, the terminal left alone, until fg: then its prompt and one key.
class MemprobePierwszyWPrzestrzeniTest : public MemprobeNaTerminaluTest,
                                         public ::testing::WithParamInterface<bool> {};

// A child of process rodzic, as /proc gives each process's parent, once
// there is one, within ten seconds.
pid_t dziecko(pid_t rodzic)
{
    for (int i = 0; i < 1000; ++i) {
        DIR* katalog = opendir("/proc");
        pid_t znaleziony = -1;
        while (const dirent* wpis = katalog != nullptr ? readdir(katalog) : nullptr) {
            std::ifstream stat(std::string("/proc/") + wpis->d_name + "/stat");
            std::string linia;
            std::getline(stat, linia);
            // The parent is the second field after the name in parentheses.
            const std::string::size_type nawias = linia.rfind(')');
            char stan;
            pid_t ojciec;
            if (nawias != std::string::npos && std::sscanf(linia.c_str() + nawias + 1, " %c %d", &stan, &ojciec) == 2 &&
                ojciec == rodzic)
                znaleziony = std::atoi(wpis->d_name);
        }
        if (katalog != nullptr)
            closedir(katalog);
        if (znaleziony > 0)
            return znaleziony;
        usleep(10000);
    }
    return -1;
}

TEST_P(MemprobePierwszyWPrzestrzeniTest, TakesTheTerminalInTheForegroundOnly)
{
    const bool wTle = GetParam();
    ASSERT_NO_FATAL_FAILURE(zapamietaj());
    s.emplace(std::vector<std::string>{W_PRZESTRZENI_PATH, "pierwszy"}, terminal, ekran,
              wTle ? Sesja::Start::tlo : Sesja::Start::pierwszyPlan);
    ASSERT_TRUE(s->uruchomiona());
    if (!s->czytajDo(wTle ? calyRaport : calyRaport + zacheta, 10) && s->tekst.rfind("Not checked: ", 0) == 0)
        GTEST_SKIP() << s->tekst;
    if (wTle) {
        ASSERT_NO_FATAL_FAILURE(zatrzymanySygnalem(SIGTTOU));
        const pid_t pierwszy = dziecko(s->program);
        ASSERT_GT(pierwszy, 0) << "no child of w_przestrzeni found in /proc";
        EXPECT_TRUE(spi(pierwszy)) << "the pause spun in the background";
        EXPECT_TRUE(jakPrzedtem()) << "the settings were changed from the background";
        EXPECT_EQ(s->tekst, calyRaport) << "written in the background";
        ASSERT_TRUE(s->fg());
    }
    bierzeCalyKlawisz();
}

INSTANTIATE_TEST_SUITE_P(Jobs, MemprobePierwszyWPrzestrzeniTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Background" : "Foreground");
                         });

// In an orphaned group, as (memprobe < /dev/tty &) leaves it, the terminal
// stops the program for nothing, and it may not take the terminal: no
// prompt, the terminal left alone, a wait without spinning. When the
// terminal hangs up, which sends such a group no signal, the pause ends.
TEST_F(MemprobeNaTerminaluTest, InAnOrphanedGroupAHangUpEndsThePause)
{
    uruchomWSesji(Sesja::Start::osierocony);
    ASSERT_TRUE(s->czytajDo(calyRaport, 10)) << s->tekst;
    EXPECT_FALSE(s->zakonczona(0.5)) << "ended with nothing typed";
    EXPECT_TRUE(spi(s->program)) << "the pause spun in the background";
    EXPECT_TRUE(jakPrzedtem()) << "the settings were changed from the background";
    terminal.zamknijMaster();
    EXPECT_TRUE(s->zakonczona(10)) << "still there after the hang-up";
    EXPECT_EQ(s->tekst, calyRaport + "\n");
}

// A whole job that the program is part of stops with it in the background,
// here a shell running it, so that the shell that started the job sees it
// stopped. fg brings the pause back.
TEST_F(MemprobeNaTerminaluTest, InTheBackgroundTheWholeJobStops)
{
    ASSERT_NO_FATAL_FAILURE(zapamietaj());
    s.emplace(std::vector<std::string>{"/bin/sh", "-c", MEMPROBE_PATH "; exit"}, terminal, ekran,
              Sesja::Start::tlo);
    ASSERT_TRUE(s->uruchomiona());
    ASSERT_NO_FATAL_FAILURE(zatrzymanySygnalem(SIGTTOU));
    ASSERT_TRUE(s->czytajDo(calyRaport, 10)) << s->tekst;
    fgBierzeCalyKlawisz();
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
// last line end waits for room on an output stopped as by Ctrl-S, the
// terminal is as it was and stays so after a continue, a signal has its old
// action, which ends or stops the program at once, and an output that hangs
// up takes the line end no more, and ends nothing.
enum class PoPauzie { wznowienie, koniec, zerwaneWyjscie, zatrzymanie };

class MemprobePoPauzieTest : public MemprobeNaTerminaluTest, public ::testing::WithParamInterface<PoPauzie> {};

TEST_P(MemprobePoPauzieTest, TheProgramIsAsItWasBeforeThePause)
{
    ASSERT_TRUE(tylkoWyjscie(ekran, true));
    uruchomWSesji();
    ASSERT_EQ(tcflow(ekran.slave, TCOOFF), 0);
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
        puscEkran();
        konczySieWSesji();
        EXPECT_EQ(s->tekst, calyRaport + pauzaTekst);
        return;
    case PoPauzie::koniec:
        s->wyslij(SIGTERM);
        stan = s->zmiana(10);
        ASSERT_TRUE(stan) << "still waiting after the signal";
        EXPECT_TRUE(WIFSIGNALED(*stan) && WTERMSIG(*stan) == SIGTERM) << *stan;
        break;
    case PoPauzie::zerwaneWyjscie:
        s->zamknijOdczyt();
        ekran.zamknijMaster();
        konczySieWSesji();
        return;
    case PoPauzie::zatrzymanie:
        s->wyslij(SIGTSTP);
        ASSERT_NO_FATAL_FAILURE(zatrzymanySygnalem(SIGTSTP));
        ASSERT_TRUE(s->fg());
        puscEkran();
        konczySieWSesji();
        EXPECT_EQ(s->tekst, calyRaport + pauzaTekst);
        return;
    }
    EXPECT_TRUE(jakPrzedtem()) << "the terminal's settings were not given back";
}

std::string nazwaPoPauzie(const ::testing::TestParamInfo<PoPauzie>& info)
{
    const char* const nazwy[] = {"Continue", "Term", "OutputHungUp", "Tstp"};
    return nazwy[info.index];
}

INSTANTIATE_TEST_SUITE_P(Signals, MemprobePoPauzieTest,
                         ::testing::Values(PoPauzie::wznowienie, PoPauzie::koniec, PoPauzie::zerwaneWyjscie,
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

// A signal that ends the program just as the pause takes the terminal, or
// just as it gives it back at its end, finds the terminal noted as it is and
// the pause's handlers in place: it leaves the terminal as it was. gdb holds
// the probe just after the change that takes the terminal, or at the start
// of the one that gives it back, after the key, and delivers SIGTERM there.
class MemprobeGdbSygnalTest : public MemprobeGdbTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MemprobeGdbSygnalTest, ASignalAtTheTakeOrTheGiveBackLeavesTheTerminalAsItWas)
{
    const bool przyOddaniu = GetParam();
    const int pusty = open("/dev/null", O_RDONLY | O_CLOEXEC);
    std::vector<std::string> polecenia = {"handle SIGTERM nostop noprint pass"};
    if (przyOddaniu)
        polecenia.insert(polecenia.end(), {"break poll", "run", "delete", "break sigprocmask", "continue"});
    else
        polecenia.insert(polecenia.end(), {"break tcsetattr", "run", "delete", "finish"});
    polecenia.push_back("signal SIGTERM");
    uruchomPodGdb(polecenia, pusty);
    close(pusty);
    std::string tekst;
    std::string powod;
    if (!naEkranie(naTerminalu(przyOddaniu ? calyRaport + zacheta : calyRaport), tekst, powod))
        GTEST_SKIP() << "gdb cannot trace the probe here:\n" << powod;
    if (przyOddaniu)
        wpisz("k");
    ASSERT_TRUE(p->czekaj(30)) << "gdb still running:\n" << p->tekst;
    EXPECT_NE(p->tekst.find("terminated with signal SIGTERM"), std::string::npos) << p->tekst;
    EXPECT_TRUE(jakPrzedtem()) << "the terminal's settings were not given back";
}

INSTANTIATE_TEST_SUITE_P(Moments, MemprobeGdbSygnalTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "AtTheGiveBack" : "JustAfterTheTake");
                         });
#endif

// A stop from outside that comes just as the pause gives the terminal back
// at its end (przy_wzieciu.cpp) stops the program by that signal once the
// terminal is as it was; fg lets it end.
TEST_F(MemprobeNaTerminaluTest, AStopAsThePauseEndsStopsTheProgramAfterIt)
{
    przyWzieciu.emplace("zatrzymanie");
    uruchomWSesji();
    wpisz("k");
    ASSERT_NO_FATAL_FAILURE(zatrzymanySygnalem(SIGTSTP));
    EXPECT_TRUE(jakPrzedtem()) << "stopped with the terminal out of line mode";
    ASSERT_TRUE(s->fg());
    konczySieWSesji();
    EXPECT_EQ(s->tekst, calyRaport + pauzaTekst);
}

// A second stop, while the prompt written again after the first still waits
// for room, takes the terminal out of line mode again too, and writes the
// prompt a third time; one unechoed key then ends the pause.
TEST_F(MemprobeNaTerminaluTest, ASecondStopWhileThePromptWaitsForRoom)
{
    ASSERT_TRUE(tylkoWyjscie(ekran, true));
    uruchom();
    ASSERT_EQ(tcflow(ekran.slave, TCOOFF), 0);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(p->zatrzymaj(10)) << "did not stop";
        ASSERT_EQ(tcsetattr(terminal.slave, TCSANOW, &przed), 0);
        p->wznow();
        ASSERT_TRUE(surowy()) << "the terminal stayed in line mode after stop " << i + 1;
    }
    wpisz("k");
    EXPECT_FALSE(p->czekaj(0.3)) << "ended before its prompt had room";
    puscEkran();
    konczySie();
    EXPECT_EQ(p->tekst, calyRaport + zacheta + ponownie + ponownie + "\n");
    EXPECT_EQ(echo(), "") << "the key was echoed";
}

// Stopped and let go on while the prompt still waits for room on an output
// stopped as by Ctrl-S, the pause takes the terminal out of line mode again
// at once, and the prompt arrives once there is room, then again on a line
// of its own, as after any stop at the pause. One unechoed key then ends the
// pause.
TEST_F(MemprobeNaTerminaluTest, AStopWhileThePromptWaitsForRoom)
{
    ASSERT_NO_FATAL_FAILURE(wstrzymanaZacheta());
    ASSERT_NO_FATAL_FAILURE(zapamietaj());
    p.emplace(MEMPROBE_PATH, terminal.slave, ekran);
    ASSERT_TRUE(p->czytajDo(calyRaport, 60)) << p->tekst;
    // At the pause, the prompt waits for room in poll: no more than the write
    // call that found none.
    ASSERT_TRUE(surowy()) << "the pause did not take the terminal out of line mode";
    const std::optional<Wywolania> przedCzekaniem = p->wywolania();
    EXPECT_FALSE(p->czekaj(1)) << "ended with no room for its prompt";
    const std::optional<Wywolania> poCzekaniu = p->wywolania();
    if (przedCzekaniem && poCzekaniu) {
        EXPECT_LE(poCzekaniu->zapisy - przedCzekaniem->zapisy, 2) << "write calls in a second of a full output";
    }

    zatrzymajIWznow();
    ASSERT_TRUE(surowy()) << "the terminal stayed in line mode";
    EXPECT_FALSE(p->czekaj(0.3)) << "ended before its prompt had room";

    wpisz("k");
    puscEkran();
    konczySie();
    EXPECT_EQ(p->tekst, calyRaport + zacheta + ponownie + "\n");
    EXPECT_EQ(echo(), "") << "the key was echoed";
}

} // namespace
