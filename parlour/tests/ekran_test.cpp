#include "ekran.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cfloat>
#include <cstddef>
#include <climits>
#include <limits>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace {

// Records what reaches the stream between two syncs, one entry per sync.
class Zapis : public std::streambuf {
public:
    std::vector<std::string> wysylki;
    std::string biezaca;

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        biezaca.append(s, static_cast<std::size_t>(n));
        return n;
    }
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            biezaca += traits_type::to_char_type(c);
        return traits_type::not_eof(c);
    }
    int sync() override
    {
        wysylki.push_back(biezaca);
        biezaca.clear();
        return 0;
    }
};

class EkranTest : public ::testing::Test {
protected:
    Zapis zapis;
    Ekran ekran{zapis};
};

TEST_F(EkranTest, EachLineAndEachPromptIsSentWholeAndSynced)
{
    ekran << "stan konta: " << 8.6 << Ekran::endl;
    ekran << "smak galki " << 2 << "(numer): " << Ekran::flush;
    ekran << Ekran::endl;
    EXPECT_EQ(zapis.wysylki, (std::vector<std::string>{"stan konta: 8.6\n", "smak galki 2(numer): ", "\n"}));
    EXPECT_EQ(zapis.biezaca, "");
}

TEST_F(EkranTest, NothingIsSentBeforeTheLineEnds)
{
    ekran << "kwota: " << 1.4;
    EXPECT_TRUE(zapis.wysylki.empty());
    EXPECT_EQ(zapis.biezaca, "");
}

// The line array starts small; a longer line makes it grow and is still sent
// whole, and so is the short line after it.
TEST_F(EkranTest, LongLinesAreSentWhole)
{
    const std::string dlugi(1000, 'x');
    ekran << "a" << dlugi << 7 << dlugi << 0.5 << Ekran::endl;
    ekran << "krotki" << Ekran::endl;
    ekran << std::string(100000, 'y') << Ekran::flush;
    ASSERT_EQ(zapis.wysylki.size(), 3u);
    EXPECT_EQ(zapis.wysylki[0], "a" + dlugi + "7" + dlugi + "0.5\n");
    EXPECT_EQ(zapis.wysylki[1], "krotki\n");
    EXPECT_EQ(zapis.wysylki[2], std::string(100000, 'y'));
}

// A piece larger than the array makes it grow to hold the whole line, also
// where the line then needs more than twice the array: what the line held is
// kept, and the piece follows it.
TEST(EkranWzrostTest, APieceLargerThanTheArrayKeepsWhatTheLineHeld)
{
    const std::string poczatek(120, 'x');
    for (std::size_t dlugosc : {200, 1000}) {
        Zapis zapis;
        Ekran ekran(zapis);
        const std::string kawalek(dlugosc, 'y');
        ekran << poczatek << kawalek << "z" << Ekran::endl;
        EXPECT_EQ(zapis.wysylki, std::vector<std::string>{poczatek + kawalek + "z\n"}) << dlugosc;
    }
}

// A piece of the line: how it is written, and the text it must give.
struct Kawalek {
    void (*wypisz)(Ekran&);
    const char* tekst;
};

const Kawalek kawalki[] = {
    {[](Ekran& e) { e << "y"; }, "y"},
    {[](Ekran& e) { e << "yy"; }, "yy"},
    {[](Ekran& e) { e << "yyy"; }, "yyy"},
    {[](Ekran& e) { e << INT_MIN; }, "-2147483648"},
    {[](Ekran& e) { e << -DBL_MAX; }, "-1.79769e+308"},
};

// Each piece, at every length of the line before it from empty to past where
// the array has grown twice: asking for as much room as is left, or for one
// byte more, must not write past the array, which AddressSanitizer reports.
TEST(EkranBrzegTest, EachPieceFitsAtEveryLengthOfTheLine)
{
    for (std::size_t przed = 0; przed <= 600; ++przed) {
        const std::string poczatek(przed, 'x');
        for (const Kawalek& kawalek : kawalki) {
            Zapis zapis;
            Ekran ekran(zapis);
            ekran << poczatek;
            kawalek.wypisz(ekran);
            ekran << Ekran::endl;
            ASSERT_EQ(zapis.wysylki, std::vector<std::string>{poczatek + kawalek.tekst + "\n"})
                << przed << " bytes, then " << kawalek.tekst;
        }
    }
}

struct Liczba {
    double wartosc;
    const char* tekst;
};

// Names each case by its value, written as briefly as reads back the same:
// two values may give one text.
void PrintTo(const Liczba& l, std::ostream* os)
{
    char bufor[32];
    const std::to_chars_result r = std::to_chars(bufor, bufor + sizeof bufor, l.wartosc);
    *os << std::string(bufor, r.ptr);
}

class EkranLiczbaTest : public EkranTest, public ::testing::WithParamInterface<Liczba> {};

// printf's %g: six significant digits, no trailing zeros, an exponent for
// values below 1e-4 or from 1e6 up.
TEST_P(EkranLiczbaTest, DoubleIsWrittenAsPercentG)
{
    ekran << GetParam().wartosc << Ekran::flush;
    ASSERT_EQ(zapis.wysylki.size(), 1u);
    EXPECT_EQ(zapis.wysylki[0], GetParam().tekst);
}

INSTANTIATE_TEST_SUITE_P(Values, EkranLiczbaTest, ::testing::Values(
    Liczba{0, "0"}, Liczba{0.5, "0.5"}, Liczba{10, "10"}, Liczba{8.6, "8.6"},
    Liczba{0.1 + 0.2, "0.3"}, Liczba{1.0 / 3, "0.333333"}, Liczba{-2.5, "-2.5"},
    Liczba{999999.4, "999999"}, Liczba{999999.5, "1e+06"}, Liczba{123456789, "1.23457e+08"},
    Liczba{0.0001, "0.0001"}, Liczba{0.00001, "1e-05"}, Liczba{3.10862e-15, "3.10862e-15"},
    Liczba{INT_MAX * 0.9, "1.93274e+09"}, Liczba{9.9999996, "10"}, Liczba{0.000099999996, "0.0001"},
    Liczba{-123456.7, "-123457"}, Liczba{-0.000123456789, "-0.000123457"}, Liczba{-0.0, "-0"},
    // The widest forms.
    Liczba{-DBL_MAX, "-1.79769e+308"}, Liczba{-DBL_MIN, "-2.22507e-308"},
    Liczba{-std::numeric_limits<double>::denorm_min(), "-4.94066e-324"}));

TEST_F(EkranTest, IntIsWrittenInPlainDecimal)
{
    ekran << 0 << " " << -7 << " " << INT_MAX << " " << INT_MIN << Ekran::endl;
    EXPECT_EQ(zapis.wysylki, std::vector<std::string>{"0 -7 2147483647 -2147483648\n"});
}

} // namespace
