// The parlour when the free store refuses a request, and how often its
// classes ask it. This test program has a free store of its own: it counts
// the requests and the blocks handed out and not yet given back, and can be
// told to refuse the n-th request from now.
#include "ekran.h"
#include "lodziarnia.h"
#include "osoba.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <sstream>
#include <stdexcept>

namespace {

long zadania = 0; // requests made
long zywe = 0;    // blocks handed out and not yet given back
int doOdmowy = 0; // the request to refuse, counted from the next; 0 for none
long tablice = 0;              // requests for arrays
std::size_t ostatniaTablica = 0; // the size of the last array asked for

} // namespace

void* operator new(std::size_t rozmiar)
{
    ++zadania;
    if (doOdmowy > 0 && --doOdmowy == 0)
        throw std::bad_alloc();
    void* blok = std::malloc(rozmiar == 0 ? 1 : rozmiar);
    if (blok == nullptr)
        throw std::bad_alloc();
    ++zywe;
    return blok;
}

void* operator new[](std::size_t rozmiar)
{
    ++tablice;
    ostatniaTablica = rozmiar;
    return operator new(rozmiar);
}

void operator delete(void* blok) noexcept
{
    if (blok != nullptr) {
        --zywe;
        std::free(blok);
    }
}

void operator delete[](void* blok) noexcept { operator delete(blok); }
void operator delete(void* blok, std::size_t) noexcept { operator delete(blok); }
void operator delete[](void* blok, std::size_t) noexcept { operator delete(blok); }

namespace {

// Each test starts a fresh run, and nothing it sets up is refused.
class BrakPamieciTest : public ::testing::Test {
protected:
    BrakPamieciTest()
    {
        Osoba::ID = 0;
        Lodziarnia::iloscTr = 0;
    }
    ~BrakPamieciTest() override { doOdmowy = 0; }
};

// The name copy, the only request a person makes, is refused: no account
// number is used up and nothing is left behind.
TEST_F(BrakPamieciTest, PersonTakesNoNumberWhenTheNameCannotBeCopied)
{
    const long przed = zywe;
    doOdmowy = 1;
    EXPECT_THROW(Osoba("m", 12), std::bad_alloc);
    EXPECT_EQ(zywe, przed);
    EXPECT_EQ(Osoba::ID, 0);
}

// The parlour's two tables are its two requests: refusing either leaves no
// block behind, and no parlour.
TEST_F(BrakPamieciTest, ParlourLeavesNothingWhenATableIsRefused)
{
    for (int ktory = 1; ktory <= 2; ++ktory) {
        const long przed = zywe;
        doOdmowy = ktory;
        EXPECT_THROW(Lodziarnia(), std::bad_alloc) << "request " << ktory;
        doOdmowy = 0;
        EXPECT_EQ(zywe, przed) << "request " << ktory;
    }
}

// When the longer list cannot be had, the record handed over is released and
// the list stays as it was, still able to grow later.
TEST_F(BrakPamieciTest, AdTrReleasesTheRecordWhenTheListCannotGrow)
{
    Lodziarnia lodziarnia;
    lodziarnia.adTr(new Lodziarnia::Tr(1.5, 1));
    Lodziarnia::Tr* tr = new Lodziarnia::Tr(2.5, 2);
    const long przed = zywe;
    doOdmowy = 1;
    EXPECT_THROW(lodziarnia.adTr(tr), std::bad_alloc);
    doOdmowy = 0;
    EXPECT_EQ(zywe, przed - 1);
    ASSERT_EQ(Lodziarnia::iloscTr, 1);
    EXPECT_EQ(lodziarnia(0), 1.5);

    lodziarnia.adTr(new Lodziarnia::Tr(3.5, 3));
    ASSERT_EQ(Lodziarnia::iloscTr, 2);
    EXPECT_EQ(lodziarnia(1), 3.5);
}

// The list grows by exactly one entry per sale and keeps no spare room: each
// sale asks for one array, of as many pointers as there are sales then.
TEST_F(BrakPamieciTest, ListGrowsByExactlyOneEntryPerSale)
{
    Lodziarnia lodziarnia;
    for (int sprzedaze = 1; sprzedaze <= 5; ++sprzedaze) {
        const long przed = tablice;
        lodziarnia.adTr(new Lodziarnia::Tr(sprzedaze, 1));
        EXPECT_EQ(tablice - przed, 1) << "sale " << sprzedaze;
        EXPECT_EQ(ostatniaTablica, sprzedaze * sizeof(Lodziarnia::Tr*)) << "sale " << sprzedaze;
    }
}

// A sale makes two requests, the record and the longer list. Refusing either
// records nothing and leaves nothing behind; the account has been charged
// already, since the withdrawal comes first.
TEST_F(BrakPamieciTest, SaleRecordsNothingWhenARequestIsRefused)
{
    for (int ktory = 1; ktory <= 2; ++ktory) {
        Osoba klient("m", 12);
        Lodziarnia lodziarnia;
        Lodziarnia::iloscTr = 0;
        klient.konto.wplata(10);
        lodziarnia.sp(&klient, 1);
        const long przed = zywe;
        doOdmowy = ktory;
        EXPECT_THROW(lodziarnia.sp(&klient, 2), std::bad_alloc) << "request " << ktory;
        doOdmowy = 0;
        EXPECT_EQ(zywe, przed) << "request " << ktory;
        ASSERT_EQ(Lodziarnia::iloscTr, 1) << "request " << ktory;
        EXPECT_EQ(lodziarnia(0), 1.0);
        EXPECT_EQ(klient.konto.stanK(), 7.0);
    }
}

// A list of INT_MAX sales cannot grow: the record is refused with its own
// exception and released.
TEST_F(BrakPamieciTest, FullListRefusesTheRecordAndReleasesIt)
{
    Lodziarnia lodziarnia;
    Lodziarnia::iloscTr = INT_MAX;
    Lodziarnia::Tr* tr = new Lodziarnia::Tr(1, 1);
    const long przed = zywe;
    EXPECT_THROW(lodziarnia.adTr(tr), std::length_error);
    const long po = zywe;
    const int ilosc = Lodziarnia::iloscTr;
    // The parlour holds no sale in truth, and its destructor walks the count.
    Lodziarnia::iloscTr = 0;
    EXPECT_EQ(po, przed - 1);
    EXPECT_EQ(ilosc, INT_MAX);
}

// A line grows by doubling its array, so that a long line costs a few
// requests, not one for each of its pieces.
TEST(EkranPamiecTest, ALongLineGrowsInFewSteps)
{
    std::stringbuf wy;
    Ekran ekran(wy);
    const long przed = zadania;
    for (int i = 0; i < 200000; ++i)
        ekran << "x";
    const long wzrosty = zadania - przed;
    ekran << Ekran::flush;
    EXPECT_EQ(wy.str().size(), 200000u);
    EXPECT_LE(wzrosty, 20) << "requests for a line of 200000 one-byte pieces";
}

} // namespace
