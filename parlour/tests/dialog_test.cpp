// Plays sessions with the real parlour: as a person would, each answer typed
// only once its question is on screen, through a pipe and on a terminal; with
// each write call kept apart; with a reader that goes away; and with an output
// that cannot be written.
#include "gniazdo.h"
#include "proces.h"
#include "terminal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Krok {
    const char* pytanie; // how the output ends while the program waits
    const char* odpowiedz;
};

// The first turn: two scoops, flavours 1 and 3, then finish.
const Krok sesja[] = {
    {"ile galek sobie zyczysz?: ", "2\n"},
    {"smak galki 1(numer): ", "1\n"},
    {"smak galki 2(numer): ", "3\n"},
    {"Koniec? tak(1)/nie(0)", "1\n"},
};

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

    std::string ekran = zPliku(TRANSCRIPTS_DIR "/example.screen");
    for (std::string::size_type i = 0; (i = ekran.find('\n', i)) != std::string::npos; i += 2)
        ekran.replace(i, 1, "\r\n");
    EXPECT_EQ(p.tekst, ekran);
}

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

} // namespace
