// Plays a session with the real parlour as a person would: each answer is
// typed only once its question is on screen, through a pipe and on a terminal.
#include "proces.h"
#include "terminal.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include <fcntl.h>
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
    Proces p(PARLOUR_PATH, terminal.slave, terminal.master);
    zagraj(p, terminal.master);
    ASSERT_TRUE(p.czytajDo("Koniec? tak(1)/nie(0)1\r\n", 10)) << p.tekst;
    ASSERT_TRUE(p.czekaj(10));
    EXPECT_TRUE(p.zakonczonyZero()) << p.status;

    std::string ekran = zPliku(TRANSCRIPTS_DIR "/example.screen");
    for (std::string::size_type i = 0; (i = ekran.find('\n', i)) != std::string::npos; i += 2)
        ekran.replace(i, 1, "\r\n");
    EXPECT_EQ(p.tekst, ekran);
}

} // namespace
