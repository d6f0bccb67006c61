/*
 * Keeps the menu and the growing list of sales. A sale enters through sp, which charges the
 * customer's account and hands a new record to adTr; both index operators read it back through
 * sprzedaz, which checks the range. The list's length is held only in the static iloscTr, which
 * appending, lookup and the destructor share.
 */
#include "lodziarnia.h"

#include "osoba.h"

#include <limits>
#include <stdexcept>

namespace {

const char* const nazwyMenu[Lodziarnia::iloscSmakow] = {"waniliowe", "czekoladowe", "wisniowe"};
const double cenyMenu[Lodziarnia::iloscSmakow] = {0.5, 0.6, 0.9};

} // namespace

int Lodziarnia::iloscTr = 0;

Lodziarnia::Tr::Tr(double kwota, int nrKonta) : kwota(kwota), nrKonta(nrKonta) {}

Lodziarnia::Lodziarnia()
    : transakcje(nullptr), smaki(new const char*[iloscSmakow]), ceny(nullptr)
{
    // A constructor that throws gets no destructor call, so smaki must be freed here.
    try {
        ceny = new double[iloscSmakow];
    } catch (...) {
        delete[] smaki;
        throw;
    }
    for (int i = 0; i < iloscSmakow; ++i) {
        smaki[i] = nazwyMenu[i];
        ceny[i] = cenyMenu[i];
    }
}

Lodziarnia::~Lodziarnia()
{
    // Frees only the array of pointers: the names are string literals.
    delete[] smaki;
    delete[] ceny;
    for (int i = 0; i < iloscTr; ++i)
        delete transakcje[i];
    delete[] transakcje;
}

void Lodziarnia::sp(Osoba* osoba, double kwota)
{
    osoba->konto.wyplata(kwota);
    int nr = osoba->konto.nrKonta();
    adTr(new Tr(kwota, nr));
}

void Lodziarnia::adTr(Tr* tr)
{
    // The list grows by exactly one entry and keeps no spare capacity. The
    // parlour owns tr from here on, so tr is released if the list cannot grow.
    Tr** nowe = nullptr;
    try {
        if (iloscTr == std::numeric_limits<int>::max())
            throw std::length_error("Lodziarnia: sale list is full");
        nowe = new Tr*[iloscTr + 1];
    } catch (...) {
        delete tr;
        throw;
    }
    for (int i = 0; i < iloscTr; ++i)
        nowe[i] = transakcje[i];
    // With two sales recorded, the new array has three slots: 0 and 1 are copied and tr takes slot
    // 2.
    nowe[iloscTr] = tr;
    delete[] transakcje;
    transakcje = nowe;
    ++iloscTr;
}

double Lodziarnia::operator()(int i) const { return sprzedaz(i).kwota; }

int Lodziarnia::operator[](int i) const { return sprzedaz(i).nrKonta; }

const Lodziarnia::Tr& Lodziarnia::sprzedaz(int i) const
{
    if (i < 0 || i >= iloscTr)
        throw std::out_of_range("Lodziarnia: no sale with this index");
    return *transakcje[i];
}
