/*
 * Plays sales through a parlour and checks both what it lists and what the customer pays. Each sp
 * call withdraws the amount from the customer's account and adds one record; operator() then gives
 * a record's amount and operator[] its account number, both indexed from the oldest. The sale
 * count is the static iloscTr, so it must be zero before a parlour is used.
 */
#include "lodziarnia.h"
#include "osoba.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The sale count and the account numbers are class-wide; each test starts a
// fresh run with one parlour and one customer holding account 1.
class LodziarniaTest : public ::testing::Test {
protected:
    LodziarniaTest()
    {
        // Osoba takes its number from ID while it is constructed, so the reset has to come before
        // klient is made.
        Osoba::ID = 0;
        Lodziarnia::iloscTr = 0;
        klient = new Osoba("m", 12);
        lodziarnia = new Lodziarnia;
    }
    ~LodziarniaTest() override
    {
        delete lodziarnia;
        delete klient;
    }

    Osoba* klient;
    Lodziarnia* lodziarnia;
};

TEST_F(LodziarniaTest, NewParlourHasNoSales)
{
    EXPECT_EQ(Lodziarnia::iloscTr, 0);
    EXPECT_THROW((*lodziarnia)(0), std::out_of_range);
    EXPECT_THROW((*lodziarnia)[0], std::out_of_range);
}

TEST_F(LodziarniaTest, SalesAreListedOldestFirst)
{
    klient->konto.wplata(10);
    lodziarnia->sp(klient, 1.4);
    lodziarnia->sp(klient, 0.6);
    ASSERT_EQ(Lodziarnia::iloscTr, 2);
    EXPECT_EQ((*lodziarnia)(0), 1.4);
    EXPECT_EQ((*lodziarnia)(1), 0.6);
    EXPECT_EQ((*lodziarnia)[0], 1);
    EXPECT_EQ((*lodziarnia)[1], 1);
    EXPECT_DOUBLE_EQ(klient->konto.stanK(), 8.0);
}

TEST_F(LodziarniaTest, SaleRecordsTheAccountCharged)
{
    Osoba drugi("k", 1);
    lodziarnia->sp(klient, 1);
    lodziarnia->sp(&drugi, 2);
    lodziarnia->sp(klient, 3);
    const int konta[] = {1, 2, 1};
    const double kwoty[] = {1, 2, 3};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ((*lodziarnia)[i], konta[i]);
        EXPECT_EQ((*lodziarnia)(i), kwoty[i]);
    }
    // Nothing was deposited, and a sale goes through without cover: 0 - 1 - 3 gives -4.
    EXPECT_EQ(klient->konto.stanK(), -4.0);
    EXPECT_EQ(drugi.konto.stanK(), -2.0);
}

TEST_F(LodziarniaTest, SaleOfZeroIsRecorded)
{
    lodziarnia->sp(klient, 0);
    ASSERT_EQ(Lodziarnia::iloscTr, 1);
    EXPECT_EQ((*lodziarnia)(0), 0.0);
    EXPECT_EQ(klient->konto.stanK(), 0.0);
}

TEST_F(LodziarniaTest, AdTrAppendsTheGivenRecord)
{
    // The parlour takes over the record, so the test does not delete it. No account is charged,
    // and 42 need not belong to anyone.
    lodziarnia->adTr(new Lodziarnia::Tr(2.5, 42));
    ASSERT_EQ(Lodziarnia::iloscTr, 1);
    EXPECT_EQ((*lodziarnia)(0), 2.5);
    EXPECT_EQ((*lodziarnia)[0], 42);
}

TEST_F(LodziarniaTest, ManySalesKeepTheirOrder)
{
    const int ile = 1000;
    for (int i = 0; i < ile; ++i)
        lodziarnia->sp(klient, i);
    ASSERT_EQ(Lodziarnia::iloscTr, ile);
    for (int i = 0; i < ile; ++i)
        ASSERT_EQ((*lodziarnia)(i), i);
}

TEST_F(LodziarniaTest, IndexOutsideTheListThrows)
{
    lodziarnia->sp(klient, 1);
    lodziarnia->sp(klient, 2);
    // Two sales leave 0 and 1 as the valid indices. The smallest int is spelt as a subtraction
    // because 2147483648 alone does not fit an int.
    for (int i : {-1, 2, 3, -2147483647 - 1, 2147483647}) {
        EXPECT_THROW((*lodziarnia)(i), std::out_of_range) << i;
        EXPECT_THROW((*lodziarnia)[i], std::out_of_range) << i;
    }
}

} // namespace
