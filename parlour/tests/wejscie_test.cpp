/*
 * Feeds typed input to Wejscie from a string stream and checks the answer it returns together with
 * the full text it shows. Input is taken one token at a time: a refused token brings one message
 * line and the question again, until a token is accepted or the input ends. The table-driven cases
 * cover how tokens are judged, with and without the words tak and nie; the separate tests cover a
 * caller's own range, a failed stream and a very long token.
 */
#include "wejscie.h"

#include "ekran.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>

namespace {

const std::string nieLiczba = "to nie jest liczba calkowita, sprobuj jeszcze raz\n";
const std::string nieTakNie = "to nie jest tak, nie ani liczba calkowita, sprobuj jeszcze raz\n";
const std::string pozaInt = "liczba spoza zakresu, sprobuj jeszcze raz\n";

enum class Pytanie { liczba, takNie };

struct Przypadek {
    std::string wejscie;
    Pytanie pytanie;
    bool odczytana;
    // Not looked at when odczytana is false, since the caller's variable must then keep its old
    // value.
    int odpowiedz;
    // One letter per token refused before the answer: n for the question's
    // not-a-number line, z for the out-of-range line.
    std::string odrzucone;
};

// Names each case by its input, with bytes outside printable ASCII in hex,
// and the finish question's cases by that too.
void PrintTo(const Przypadek& p, std::ostream* os)
{
    static const char cyfry[] = "0123456789abcdef";
    *os << (p.pytanie == Pytanie::takNie ? "takNie:\"" : "\"");
    // The bytes are taken as unsigned so that those from 0x80 up give table indices of 0 to 15:
    // 0xc5 is written as \xc5. A space, 0x20, comes out in hex too.
    for (unsigned char c : p.wejscie) {
        if (c >= 0x21 && c < 0x7f && c != '"' && c != '\\')
            *os << c;
        else
            *os << "\\x" << cyfry[c >> 4] << cyfry[c & 15];
    }
    *os << '"';
}

class WejscieTest : public ::testing::TestWithParam<Przypadek> {};

TEST_P(WejscieTest, ReadsOneAnswer)
{
    const Przypadek& p = GetParam();
    std::istringstream we(p.wejscie);
    std::stringbuf wy;
    Ekran ekran(wy);
    Wejscie wejscie(we, ekran);
    // A value that no case expects as an answer, so that a write to it at the end of input shows.
    int odpowiedz = -77;
    const bool odczytana = p.pytanie == Pytanie::takNie ? wejscie.zapytajTakNie("? ", odpowiedz)
                                                         : wejscie.zapytaj("? ", odpowiedz);
    EXPECT_EQ(odczytana, p.odczytana);
    EXPECT_EQ(odpowiedz, p.odczytana ? p.odpowiedz : -77);
    const std::string& nie = p.pytanie == Pytanie::takNie ? nieTakNie : nieLiczba;
    // The question is shown once at the start and once more after each refusal. For "zz" this
    // gives the question, then twice the out-of-range line followed by the question.
    std::string oczekiwane = "? ";
    for (char o : p.odrzucone)
        oczekiwane += (o == 'z' ? pozaInt : nie) + "? ";
    EXPECT_EQ(wy.str(), oczekiwane);
}

const Pytanie L = Pytanie::liczba;
const Pytanie TN = Pytanie::takNie;

// In most refusal cases a good number follows the bad tokens, which shows that reading resumes at
// the next token. A negative number may be one larger in magnitude than a positive one, so
// -2147483648 is accepted and 2147483648 refused. A stray character outweighs size: 99999999999x
// is not a number, while 99999999999 is out of range. The case with an explicit length of 5 holds
// a zero byte inside its first token, which a plain literal would cut short.
INSTANTIATE_TEST_SUITE_P(Tokens, WejscieTest, ::testing::Values(
    Przypadek{"7", L, true, 7, ""},
    Przypadek{"  \t\n\v\f\r 7 8", L, true, 7, ""},
    Przypadek{"+5", L, true, 5, ""},
    Przypadek{"-5", L, true, -5, ""},
    Przypadek{"-0", L, true, 0, ""},
    Przypadek{"007", L, true, 7, ""},
    Przypadek{"2147483647", L, true, INT_MAX, ""},
    Przypadek{"-2147483648", L, true, INT_MIN, ""},
    Przypadek{"+0000000000000000000002147483647", L, true, INT_MAX, ""},
    Przypadek{"2147483648 1", L, true, 1, "z"},
    Przypadek{"-2147483649 +2147483648 1", L, true, 1, "zz"},
    // One digit more than INT_MIN's magnitude, however it ends.
    Przypadek{"-21474836480 21474836470 -21474836489 1", L, true, 1, "zzz"},
    Przypadek{"99999999999 99999999999999999999999 1", L, true, 1, "zz"},
    Przypadek{"abc 1.5 12abc 1e3 0x10 + - +-1 -+1 1- 99999999999x 3", L, true, 3, "nnnnnnnnnnn"},
    // The bytes just below 0 and just above 9.
    Przypadek{"/ : /1 1: 9: 2", L, true, 2, "nnnnn"},
    Przypadek{"\xc5\x82 \x01 4", L, true, 4, "nn"},
    Przypadek{std::string("1\0002 9", 5), L, true, 9, "n"},
    Przypadek{"", L, false, 0, ""},
    Przypadek{" \n\t ", L, false, 0, ""},
    Przypadek{"abc", L, false, 0, "n"},
    Przypadek{"12abc", L, false, 0, "n"},
    Przypadek{"99999999999", L, false, 0, "z"},
    // The words are answers only where the question offers them.
    Przypadek{"tak nie 2", L, true, 2, "nn"},
    Przypadek{"tak", TN, true, 1, ""},
    Przypadek{"NIE", TN, true, 0, ""},
    Przypadek{"TAK", TN, true, 1, ""},
    Przypadek{"TaK", TN, true, 1, ""},
    Przypadek{"5", TN, true, 5, ""},
    Przypadek{"ta taki +tak tak1 niet n 99999999999 nIe", TN, true, 0, "nnnnnnz"},
    // Three letters that begin as the words do are not the words.
    Przypadek{"tam TAX ni1 tik nia 1", TN, true, 1, "nnnnn"},
    Przypadek{"2147483647", TN, true, INT_MAX, ""},
    Przypadek{"tak\xc5\x82 nie", TN, true, 0, "n"}));

TEST(WejscieZakres, AnswerOutsideTheRangeIsAskedAgain)
{
    // With the range 1 to 3, the first five tokens get the caller's line, including -99999999999,
    // which does not even fit an int. x and tak get the not-a-number line, as this question does
    // not offer the words, and 3 is accepted.
    std::istringstream we("0 4 -1 2147483647 -99999999999 x tak 3");
    std::stringbuf wy;
    Ekran ekran(wy);
    Wejscie wejscie(we, ekran);
    int odpowiedz = 0;
    ASSERT_TRUE(wejscie.zapytaj("Q:", odpowiedz, 1, 3, "poza"));
    EXPECT_EQ(odpowiedz, 3);
    EXPECT_EQ(wy.str(), "Q:poza\nQ:poza\nQ:poza\nQ:poza\nQ:poza\nQ:" + nieLiczba + "Q:" + nieLiczba + "Q:");
}

TEST(WejscieZakres, BoundsAreAccepted)
{
    std::istringstream we("1 3");
    std::stringbuf wy;
    Ekran ekran(wy);
    Wejscie wejscie(we, ekran);
    int a = 0;
    int b = 0;
    ASSERT_TRUE(wejscie.zapytaj("", a, 1, 3, "poza"));
    ASSERT_TRUE(wejscie.zapytaj("", b, 1, 3, "poza"));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 3);
    // An empty question adds no text, so any output here would be a refusal.
    EXPECT_EQ(wy.str(), "");
}

TEST(WejscieKoniec, ReadErrorEndsLikeEndOfInput)
{
    std::istringstream we("5");
    // The 5 is still waiting in the stream, but with badbit set get() returns end of file without
    // reading it.
    we.setstate(std::ios::badbit);
    std::stringbuf wy;
    Ekran ekran(wy);
    Wejscie wejscie(we, ekran);
    int odpowiedz = 1;
    EXPECT_FALSE(wejscie.zapytaj("? ", odpowiedz));
    EXPECT_EQ(odpowiedz, 1);
}

TEST(WejscieKoniec, VeryLongTokenIsRefusedWhole)
{
    // 1048576 nines, far past what any integer type holds. The reader stops adding digits once the
    // magnitude exceeds 2147483648, here after ten nines, but still consumes the token to its end,
    // so there is one refusal and 8 is read next.
    std::istringstream we(std::string(1 << 20, '9') + " 8");
    std::stringbuf wy;
    Ekran ekran(wy);
    Wejscie wejscie(we, ekran);
    int odpowiedz = 0;
    ASSERT_TRUE(wejscie.zapytaj("? ", odpowiedz));
    EXPECT_EQ(odpowiedz, 8);
    EXPECT_EQ(wy.str(), "? " + pozaInt + "? ");
}

} // namespace
