// Plays sessions with the real parlour: as a person would, each answer typed
// only once its question is on screen, through a pipe and on a terminal; with
// each write call kept apart; with a reader that goes away; and with an output
// that cannot be written.
#include "gniazdo.h"
#include "klawiatura.h"
#include "pelna_rura.h"
#include "proces.h"
#include "przyklad.h"
#include "terminal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string zPliku(const char* sciezka)
{
    std::ifstream plik(sciezka, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(plik), std::istreambuf_iterator<char>());
}

// Each answer is written only after its question has arrived in full.
void zagraj(Proces& p, int klawiatura)
{
    for (const Krok& k : sesja) {
        ASSERT_TRUE(p.czytajDo(k.pytanie, 10)) << "not on screen: " << k.pytanie << "\nso far:\n" << p.tekst;
        const std::string odpowiedz = k.odpowiedz;
        ASSERT_EQ(write(klawiatura, odpowiedz.data(), odpowiedz.size()), static_cast<ssize_t>(odpowiedz.size()));
    }
}

TEST(DialogTest, EachQuestionIsShownBeforeTheAnswerOnAPipe)
{
    int rura[2];
    ASSERT_EQ(pipe2(rura, O_CLOEXEC), 0);
    Proces p(PARLOUR_PATH, rura[0]);
    close(rura[0]);
    zagraj(p, rura[1]);
    close(rura[1]);
    ASSERT_TRUE(p.czekaj(10));
    EXPECT_TRUE(p.zakonczonyZero()) << p.status;
    EXPECT_EQ(p.tekst, zPliku(TRANSCRIPTS_DIR "/example.out"));
}

// On a terminal the screen also shows the typed answers, and every line end
// is CR LF: it must read exactly as the example session.
TEST(DialogTest, TerminalShowsTheExampleSession)
{
    const Terminal terminal;
    ASSERT_TRUE(terminal.otwarty());
    Proces p(PARLOUR_PATH, terminal);
    zagraj(p, terminal.master);
    ASSERT_TRUE(p.czytajDo("Koniec? tak(1)/nie(0)1\r\n", 10)) << p.tekst;
    ASSERT_TRUE(p.czekaj(10));
    EXPECT_TRUE(p.zakonczonyZero()) << p.status;

    EXPECT_EQ(p.tekst, naTerminalu(zPliku(TRANSCRIPTS_DIR "/example.screen")));
}

// Standard input left non-blocking says "nothing yet" where it would wait,
// and a terminal left out of line mode with MIN 0 gives nothing, at once or
// after TIME, and echoes or not. None of this is the end of the input: the
// dialogue waits for what is typed later, without spinning, leaves the
// input's state as it was, and still ends at once at the real end, also at
// Ctrl-D on a terminal in line mode whose MIN is 0.
class DialogNieblokujacyTest : public ::testing::TestWithParam<Klawiatura::Rodzaj> {
protected:
    // Starts the dialogue on the input and sees it wait at the first question
    // without spinning: one that spins makes thousands of read calls a second,
    // however busy the machine, and one that spins in poll, without reading,
    // gets a good part of a core even beside two busy processes a core: both
    // are measured, each where the kernel keeps it.
    void SetUp() override
    {
        ASSERT_TRUE(klawiatura.otwarta());
        if (klawiatura.jestTerminalem())
            p.emplace(PARLOUR_PATH, klawiatura.pty);
        else
            p.emplace(PARLOUR_PATH, klawiatura.wejscie);
        ASSERT_TRUE(p->czytajDo("ile galek sobie zyczysz?: ", 10)) << p->tekst;
        const Czekanie c = p->przeczekaj(1.5);
        ASSERT_FALSE(c.zakonczony) << "ended with nothing typed:\n" << p->tekst;
        if (c.odczyty) {
            EXPECT_LE(*c.odczyty, 2) << "read calls in a second and a half of waiting";
        }
        if (c.sekundy) {
            EXPECT_LT(*c.sekundy, 0.1) << "processor seconds in a second and a half of waiting";
        }
        bezPomiaru = !c.odczyty && !c.sekundy;
    }

    // The text the session's output shows, as a pipe or a terminal has it.
    std::string jakWidac(const std::string& tekst) const
    {
        return klawiatura.jestTerminalem() ? naTerminalu(tekst) : tekst;
    }

    Klawiatura klawiatura{GetParam()};
    std::optional<Proces> p;
    bool bezPomiaru = false;
};

TEST_P(DialogNieblokujacyTest, WaitsForAnswersTypedLater)
{
    zagraj(*p, klawiatura.klawisze);
    ASSERT_TRUE(p->czekaj(10)) << p->tekst;
    EXPECT_TRUE(p->zakonczonyZero()) << p->status;
    // What the screen shows: the typed answers too, where the terminal echoes them.
    const char* const wzor = klawiatura.echo() ? "/example.screen" : "/example.out";
    EXPECT_EQ(p->tekst, jakWidac(zPliku((std::string(TRANSCRIPTS_DIR) + wzor).c_str())));
    EXPECT_TRUE(klawiatura.bezZmian()) << "the input's flags or settings were changed";
    if (bezPomiaru)
        GTEST_SKIP() << "the kernel counts neither a process's calls (/proc/PID/io) nor its processor time "
                        "(/proc/PID/stat) here: whether the dialogue waited without spinning is not checked";
}

// The end of input: the pipe's writer closes, Ctrl-D at a terminal in line
// mode, or a hang-up of a terminal out of it, where Ctrl-D is a key like any
// other. A terminal that hangs up shows nothing more.
TEST_P(DialogNieblokujacyTest, EndsAtOnceAtTheEndOfInput)
{
    std::string oczekiwane = jakWidac(zPliku(TRANSCRIPTS_DIR "/eof_at_start.out"));
    if (klawiatura.liniowa()) {
        ASSERT_EQ(write(klawiatura.klawisze, "\x04", 1), 1);
    } else {
        if (klawiatura.jestTerminalem()) {
            oczekiwane = p->tekst;
            p->zamknijOdczyt();
        }
        klawiatura.zamknij();
    }
    ASSERT_TRUE(p->czekaj(5)) << "still running at the end of input";
    EXPECT_TRUE(p->zakonczonyZero()) << p->status;
    EXPECT_EQ(p->tekst, oczekiwane);
}

INSTANTIATE_TEST_SUITE_P(Inputs, DialogNieblokujacyTest,
                         ::testing::Values(Klawiatura::rura, Klawiatura::terminal, Klawiatura::terminalMin0,
                                           Klawiatura::terminalMin0Time, Klawiatura::terminalMin0Echo,
                                           Klawiatura::terminalLineMin0),
                         [](const ::testing::TestParamInfo<Klawiatura::Rodzaj>& info) {
                             return std::string(Klawiatura::nazwa(info.param));
                         });

// Opens a transcript's input for the program's standard input.
int wejscieZ(const char* nazwa)
{
    return open((std::string(TRANSCRIPTS_DIR "/") + nazwa).c_str(), O_RDONLY | O_CLOEXEC);
}

// The pieces the output must be sent in: each line whole, and each prompt
// alone, since the program waits for its answer.
std::vector<std::string> kawalki(const std::string& tekst)
{
    const char* const pytania[] = {"?: ", "(numer): ", "nie(0)"};
    std::vector<std::string> wynik(1);
    for (char c : tekst) {
        wynik.back() += c;
        bool koniec = c == '\n';
        for (const char* pytanie : pytania)
            koniec = koniec || konczySie(wynik.back(), pytanie);
        if (koniec)
            wynik.emplace_back();
    }
    if (wynik.back().empty())
        wynik.pop_back();
    return wynik;
}

// On a socket that keeps each write call a message of its own, the output
// arrives one message per line and per prompt.
TEST(DialogTest, EachLineAndEachPromptIsOneWriteCall)
{
    Gniazdo gniazdo;
    ASSERT_TRUE(gniazdo.otwarte());
    const int wejscie = wejscieZ("example.in");
    ASSERT_GE(wejscie, 0);
    Proces p(PARLOUR_PATH, wejscie, gniazdo.nadawca);
    close(wejscie);
    gniazdo.zamknijNadawce();
    ASSERT_TRUE(p.czekaj(10));
    EXPECT_TRUE(p.zakonczonyZero()) << p.status;
    EXPECT_EQ(p.tekst, "") << "standard error";
    EXPECT_EQ(gniazdo.odbierz(), kawalki(zPliku(TRANSCRIPTS_DIR "/example.out")));
}

// A file that holds tekst, read from its start.
int plikZ(const std::string& tekst)
{
    const int plik = memfd_create("tekst", MFD_CLOEXEC);
    if (plik >= 0 && (write(plik, tekst.data(), tekst.size()) != static_cast<ssize_t>(tekst.size()) ||
                      lseek(plik, 0, SEEK_SET) != 0)) {
        close(plik);
        return -1;
    }
    return plik;
}

// All that can be read from plik, up to its end.
std::string doKonca(int plik)
{
    std::string tekst;
    char bufor[65536];
    ssize_t n;
    while ((n = read(plik, bufor, sizeof bufor)) > 0)
        tekst.append(bufor, static_cast<std::size_t>(n));
    return tekst;
}

// A terminal's input and output are one open file, so an output is left
// non-blocking as its input is: a line that it cannot take yet is waited for,
// not dropped, and without spinning: while the pipe stays full, the dialogue
// makes no more than the one write call that found it full. A hundred turns,
// each listing every sale so far, fill the pipe many times over; what arrives
// must be what a file is given.
TEST(DialogTest, WaitsForANonBlockingOutputThatIsFull)
{
    std::string odpowiedzi;
    for (int tura = 1; tura < 100; ++tura)
        odpowiedzi += "0 0\n";
    odpowiedzi += "0 1\n";
    const int wejscie = plikZ(odpowiedzi);
    const int plik = plikZ("");
    ASSERT_TRUE(wejscie >= 0 && plik >= 0);
    {
        Proces doPliku(PARLOUR_PATH, wejscie, plik);
        ASSERT_TRUE(doPliku.czekaj(20));
        ASSERT_TRUE(doPliku.zakonczonyZero()) << doPliku.status;
    }
    ASSERT_EQ(lseek(plik, 0, SEEK_SET), 0);
    const std::string oczekiwane = doKonca(plik);
    close(plik);
    ASSERT_GT(oczekiwane.size(), 200000u);

    PelnaRura rura;
    ASSERT_TRUE(rura.otwarta());
    ASSERT_EQ(lseek(wejscie, 0, SEEK_SET), 0);
    Proces p(PARLOUR_PATH, wejscie, rura.zapis);
    close(wejscie);
    rura.zamknijZapis();
    EXPECT_FALSE(p.czekaj(1)) << "ended with its output full";
    const std::optional<Wywolania> wywolania = p.wywolania();
    if (wywolania) {
        EXPECT_LE(wywolania->zapisy, 2) << "write calls in a second of a full output";
    }
    const std::string tekst = rura.odczytaj();
    ASSERT_TRUE(p.czekaj(10));
    EXPECT_TRUE(p.zakonczonyZero()) << p.status;
    EXPECT_EQ(p.tekst, "") << "standard error";
    EXPECT_EQ(tekst.size(), oczekiwane.size());
    EXPECT_TRUE(tekst == oczekiwane) << "the output differs from what a file is given";
    if (!wywolania)
        GTEST_SKIP() << "the kernel keeps no count of a process's write calls here (/proc/PID/io): "
                        "whether the dialogue waited without spinning is not checked";
}

// A reader that goes away, as head does once it has its lines, ends the
// dialogue at once, as it ends any program that writes to a pipe: the next
// line raises SIGPIPE, whose default action ends the program quietly, where
// another question would wait for its answer.
TEST(DialogTest, EndsAtOnceWhenTheReaderGoesAway)
{
    int rura[2];
    ASSERT_EQ(pipe2(rura, O_CLOEXEC), 0);
    Proces p(PARLOUR_PATH, rura[0]);
    close(rura[0]);
    ASSERT_TRUE(p.czytajDo("ile galek sobie zyczysz?: ", 10)) << p.tekst;
    p.zamknijOdczyt();
    ASSERT_EQ(write(rura[1], "2\n", 2), 2);
    ASSERT_TRUE(p.czekaj(10)) << "still running with its reader gone";
    close(rura[1]);
    EXPECT_TRUE(WIFSIGNALED(p.status) && WTERMSIG(p.status) == SIGPIPE) << p.status;
}

// A closed standard output, or one that is full, loses the dialogue but not
// the run: it reads its input to the end and ends with status 0, quietly.
class DialogBezWyjsciaTest : public ::testing::TestWithParam<const char*> {};

TEST_P(DialogBezWyjsciaTest, EndsNormallyWhenNothingCanBeWritten)
{
    const std::string cel = GetParam();
    const int wyjscie = cel == "closed" ? -1 : open(cel.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_TRUE(cel == "closed" || wyjscie >= 0) << cel;
    const int wejscie = wejscieZ("growing_list.in");
    ASSERT_GE(wejscie, 0);
    Proces p(PARLOUR_PATH, wejscie, wyjscie);
    close(wejscie);
    if (wyjscie >= 0)
        close(wyjscie);
    ASSERT_TRUE(p.czekaj(10)) << "still running";
    EXPECT_TRUE(p.zakonczonyZero()) << p.status;
    EXPECT_EQ(p.tekst, "") << "standard error";
}

INSTANTIATE_TEST_SUITE_P(Outputs, DialogBezWyjsciaTest, ::testing::Values("closed", "/dev/full"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return info.index == 0 ? std::string("Closed") : std::string("DevFull");
                         });

// When standard input is closed, or cannot be read because it is a folder,
// the dialogue ends at once, as at the end of input, and does not read again.
class DialogBezWejsciaTest : public ::testing::TestWithParam<const char*> {};

TEST_P(DialogBezWejsciaTest, EndsAtOnceWhenInputCannotBeRead)
{
    const std::string zrodlo = GetParam();
    const int wejscie = zrodlo == "closed" ? -1 : open(zrodlo.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_TRUE(zrodlo == "closed" || wejscie >= 0) << zrodlo;
    Proces p(PARLOUR_PATH, wejscie);
    if (wejscie >= 0)
        close(wejscie);
    ASSERT_TRUE(p.czekaj(10)) << "still running:\n" << p.tekst;
    EXPECT_TRUE(p.zakonczonyZero()) << p.status;
    EXPECT_EQ(p.tekst, zPliku(TRANSCRIPTS_DIR "/eof_at_start.out"));
}

INSTANTIATE_TEST_SUITE_P(Inputs, DialogBezWejsciaTest, ::testing::Values("closed", "/"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return info.index == 0 ? std::string("Closed") : std::string("Folder");
                         });

// At a terminal in line mode, Enter on an empty line is no answer and not the
// end: the question waits on. Ctrl-D after 1 sends the 1 as it stands, and
// Ctrl-D at the start of a line ends the input; the end stays the end, so the
// flavour question that the 1 brings ends the visit at once.
TEST(DialogTest, CtrlDAtATerminalEndsTheVisit)
{
    const Terminal terminal;
    ASSERT_TRUE(terminal.otwarty());
    Proces p(PARLOUR_PATH, terminal);
    ASSERT_TRUE(p.czytajDo("ile galek sobie zyczysz?: ", 10)) << p.tekst;
    ASSERT_EQ(write(terminal.master, "\n", 1), 1);
    ASSERT_TRUE(p.czytajDo("?: \r\n", 10)) << p.tekst;
    EXPECT_FALSE(p.czekaj(0.5)) << "ended at an empty line:\n" << p.tekst;
    ASSERT_EQ(write(terminal.master, "1\x04", 2), 2);
    ASSERT_TRUE(p.czytajDo("?: \r\n1", 10)) << p.tekst;
    ASSERT_EQ(write(terminal.master, "\x04", 1), 1);
    ASSERT_TRUE(p.czekaj(10)) << "still running after the end of input:\n" << p.tekst;
    EXPECT_TRUE(p.zakonczonyZero()) << p.status;
    EXPECT_EQ(p.tekst, naTerminalu(zPliku(TRANSCRIPTS_DIR "/ctrl_d_twice.screen")));
}

} // namespace
