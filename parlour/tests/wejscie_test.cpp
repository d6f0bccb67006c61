#include "wejscie.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>

namespace {

const std::string nieLiczba = "to nie jest liczba calkowita, sprobuj jeszcze raz\n";

struct Przypadek {
    std::string wejscie;
    bool odczytana;
    int odpowiedz;
    int odrzucone; // tokens refused before the answer
};

// Names each case by its input, with bytes outside printable ASCII in hex.
void PrintTo(const Przypadek& p, std::ostream* os)
{
    static const char cyfry[] = "0123456789abcdef";
    *os << '"';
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
    std::ostringstream wy;
    Wejscie wejscie(we, wy);
    int odpowiedz = -77;
    EXPECT_EQ(wejscie.zapytaj("? ", odpowiedz), p.odczytana);
    EXPECT_EQ(odpowiedz, p.odczytana ? p.odpowiedz : -77);
    std::string oczekiwane = "? ";
    for (int i = 0; i < p.odrzucone; ++i)
        oczekiwane += nieLiczba + "? ";
    EXPECT_EQ(wy.str(), oczekiwane);
}

INSTANTIATE_TEST_SUITE_P(Tokens, WejscieTest, ::testing::Values(
    Przypadek{"7", true, 7, 0},
    Przypadek{"  \t\n\v\f\r 7 8", true, 7, 0},
    Przypadek{"+5", true, 5, 0},
    Przypadek{"-5", true, -5, 0},
    Przypadek{"-0", true, 0, 0},
    Przypadek{"007", true, 7, 0},
    Przypadek{"2147483647", true, INT_MAX, 0},
    Przypadek{"-2147483648", true, INT_MIN, 0},
    Przypadek{"+0000000000000000000002147483647", true, INT_MAX, 0},
    Przypadek{"2147483648 1", true, 1, 1},
    Przypadek{"-2147483649 1", true, 1, 1},
    Przypadek{"99999999999999999999999 1", true, 1, 1},
    Przypadek{"abc 1.5 12abc 1e3 0x10 + - +-1 -+1 1- 3", true, 3, 10},
    Przypadek{"\xc5\x82 \x01 4", true, 4, 2},
    Przypadek{std::string("1\0002 9", 5), true, 9, 1},
    Przypadek{"", false, 0, 0},
    Przypadek{" \n\t ", false, 0, 0},
    Przypadek{"abc", false, 0, 1},
    Przypadek{"12abc", false, 0, 1}));

TEST(WejscieZakres, AnswerOutsideTheRangeIsAskedAgain)
{
    std::istringstream we("0 4 -1 2147483647 x 3");
    std::ostringstream wy;
    Wejscie wejscie(we, wy);
    int odpowiedz = 0;
    ASSERT_TRUE(wejscie.zapytaj("Q:", odpowiedz, 1, 3, "poza"));
    EXPECT_EQ(odpowiedz, 3);
    EXPECT_EQ(wy.str(), "Q:poza\nQ:poza\nQ:poza\nQ:poza\nQ:" + nieLiczba + "Q:");
}

TEST(WejscieZakres, BoundsAreAccepted)
{
    std::istringstream we("1 3");
    std::ostringstream wy;
    Wejscie wejscie(we, wy);
    int a = 0;
    int b = 0;
    ASSERT_TRUE(wejscie.zapytaj("", a, 1, 3, "poza"));
    ASSERT_TRUE(wejscie.zapytaj("", b, 1, 3, "poza"));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 3);
    EXPECT_EQ(wy.str(), "");
}

TEST(WejscieKoniec, ReadErrorEndsLikeEndOfInput)
{
    std::istringstream we("5");
    we.setstate(std::ios::badbit);
    std::ostringstream wy;
    Wejscie wejscie(we, wy);
    int odpowiedz = 1;
    EXPECT_FALSE(wejscie.zapytaj("? ", odpowiedz));
    EXPECT_EQ(odpowiedz, 1);
}

TEST(WejscieKoniec, VeryLongTokenIsRefusedWhole)
{
    std::istringstream we(std::string(1 << 20, '9') + " 8");
    std::ostringstream wy;
    Wejscie wejscie(we, wy);
    int odpowiedz = 0;
    ASSERT_TRUE(wejscie.zapytaj("? ", odpowiedz));
    EXPECT_EQ(odpowiedz, 8);
    EXPECT_EQ(wy.str(), "? " + nieLiczba + "? ");
}

} // namespace
