#include "ekran.h"

#include <gtest/gtest.h>

#include <climits>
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
    std::ostream wy{&zapis};
    Ekran ekran{wy};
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

struct Liczba {
    double wartosc;
    const char* tekst;
};

void PrintTo(const Liczba& l, std::ostream* os) { *os << l.tekst; }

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
    Liczba{INT_MAX * 0.9, "1.93274e+09"}));

TEST_F(EkranTest, IntIsWrittenInPlainDecimal)
{
    ekran << 0 << " " << -7 << " " << INT_MAX << " " << INT_MIN << Ekran::endl;
    EXPECT_EQ(zapis.wysylki, std::vector<std::string>{"0 -7 2147483647 -2147483648\n"});
}

} // namespace
