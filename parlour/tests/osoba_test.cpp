/*
 * Checks the arithmetic of a single account and the numbering of accounts as people are created.
 * The KontoTest cases build a Konto directly and need no shared state; the OsobaTest cases draw
 * their numbers from the static Osoba::ID, which the fixture zeroes before each one.
 */
#include "osoba.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

// Account numbers come from a class-wide counter; each test starts a fresh run.
class OsobaTest : public ::testing::Test {
protected:
    void SetUp() override { Osoba::ID = 0; }
};

TEST(KontoTest, NewAccountHasItsNumberAndZeroBalance)
{
    const Osoba::Konto konto(7);
    EXPECT_EQ(konto.nrKonta(), 7);
    EXPECT_EQ(konto.stanK(), 0.0);
}

// Made on top of bytes that are not zero, so that a balance left unset shows.
TEST(KontoTest, DefaultAccountHasZeroBalance)
{
    alignas(Osoba::Konto) unsigned char miejsce[sizeof(Osoba::Konto)];
    // Bytes of 0xff read as a double give a NaN, which compares unequal to everything, so an unset
    // balance fails the comparison with 0.0.
    std::memset(miejsce, 0xff, sizeof miejsce);
    const Osoba::Konto* konto = new (miejsce) Osoba::Konto;
    EXPECT_EQ(konto->stanK(), 0.0);
}

TEST(KontoTest, DepositAndWithdrawalChangeTheBalance)
{
    Osoba::Konto konto(1);
    konto.wplata(10);
    EXPECT_EQ(konto.stanK(), 10.0);
    konto.wyplata(1.4);
    EXPECT_DOUBLE_EQ(konto.stanK(), 8.6);
}

TEST(KontoTest, WithdrawalBeyondTheBalanceGoesNegative)
{
    Osoba::Konto konto(1);
    konto.wplata(1);
    konto.wyplata(2.5);
    EXPECT_EQ(konto.stanK(), -1.5);
}

TEST(KontoTest, NegativeDepositLowersTheBalance)
{
    Osoba::Konto konto(1);
    konto.wplata(-3);
    EXPECT_EQ(konto.stanK(), -3.0);
}

TEST_F(OsobaTest, AccountNumbersAreIssuedInOrderFromOne)
{
    const Osoba pierwsza("m", 12);
    const Osoba druga("", 0);
    EXPECT_EQ(pierwsza.konto.nrKonta(), 1);
    EXPECT_EQ(druga.konto.nrKonta(), 2);
    EXPECT_EQ(Osoba::ID, 2);
    EXPECT_EQ(pierwsza.konto.stanK(), 0.0);
}

TEST_F(OsobaTest, NoNumberIsIssuedPastTheLargestInt)
{
    // One more increment would overflow an int, so the constructor has to throw and leave the
    // counter at INT_MAX.
    Osoba::ID = INT_MAX;
    EXPECT_THROW(Osoba("m", 12), std::overflow_error);
    EXPECT_EQ(Osoba::ID, INT_MAX);
}

} // namespace
