// The ice-cream parlour dialogue: one customer orders scoops, pays from the
// account or gets it topped up, and sees the balance and every sale after each
// order, until answering that they are done.
#include "lodziarnia.h"
#include "osoba.h"
#include "wejscie.h"

#include <iostream>
#include <string>

namespace {

const char* const pozaMenu = "nie ma smaku o takim numerze, wybierz 1, 2 lub 3";

// The dialogue reads the menu only through these.
const char** Lodziarnia::*const smakiMenu = &Lodziarnia::smaki;
double* Lodziarnia::*const cenyMenu = &Lodziarnia::ceny;

void wypiszMenu(const Lodziarnia& lodziarnia)
{
    std::cout << std::endl << "Dostepne smaki(wybierz numer): " << std::endl;
    for (int n = 1; n <= Lodziarnia::iloscSmakow; ++n)
        std::cout << n << ". " << (lodziarnia.*smakiMenu)[n - 1] << " za " << (lodziarnia.*cenyMenu)[n - 1]
                  << std::endl;
}

// Asks for a flavour for each scoop and adds up the prices into suma. False if
// the input ended before the order was complete.
bool zbierzZamowienie(const Lodziarnia& lodziarnia, Wejscie& wejscie, int ileGalek, double& suma)
{
    int smak = 0;
    suma = 0;
    for (int k = 0; k < ileGalek; ++k) {
        const std::string pytanie = "smak galki " + std::to_string(k + 1) + "(numer): ";
        if (!wejscie.zapytaj(pytanie, smak, 1, Lodziarnia::iloscSmakow, pozaMenu))
            return false;
        suma += (lodziarnia.*cenyMenu)[smak - 1];
    }
    return true;
}

void rozlicz(Lodziarnia& lodziarnia, Osoba* klient, double suma)
{
    if (klient->konto.stanK() >= suma) {
        lodziarnia.sp(klient, suma);
        std::cout << "dokonano zakupu konto zostalo obciazone na kwote: " << suma << std::endl;
    } else {
        std::cout << "brak srodkow na koncie, popros mame o doladowanie" << std::endl;
        std::cout << "z okazji dnia dziecka mam sie lituje konto doladowane na kwote: 10" << std::endl;
        klient->konto.wplata(10);
    }
    std::cout << "stan konta: " << klient->konto.stanK() << std::endl;
}

void wypiszTransakcje(const Lodziarnia& lodziarnia)
{
    std::cout << std::endl << "dokonane tranzakcje: " << Lodziarnia::iloscTr << std::endl;
    for (int k = 0; k < Lodziarnia::iloscTr; ++k) {
        std::cout << "--------------tranzakacja nr " << k + 1 << "--------------" << std::endl;
        std::cout << "konto nr: " << lodziarnia[k] << std::endl;
        std::cout << "kwota: " << lodziarnia(k) << std::endl;
    }
}

// One turn: order, payment, report and the finish question. False if the
// input ended during the turn.
bool tura(Lodziarnia& lodziarnia, Osoba* klient, Wejscie& wejscie, int& ileGalek, int& koniec)
{
    if (!wejscie.zapytaj("ile galek sobie zyczysz?: ", ileGalek))
        return false;
    wypiszMenu(lodziarnia);
    double suma = 0;
    if (!zbierzZamowienie(lodziarnia, wejscie, ileGalek, suma))
        return false;
    rozlicz(lodziarnia, klient, suma);
    wypiszTransakcje(lodziarnia);
    std::cout << std::endl;
    return wejscie.zapytaj("Koniec? tak(1)/nie(0)", koniec);
}

} // namespace

int main()
{
    Osoba* klient = new Osoba("m", 12);
    klient->konto.wplata(10);
    Lodziarnia lodziarnia;
    Wejscie wejscie(std::cin, std::cout);
    int koniec = 0;
    int ileGalek = 0;

    std::cout << "================WITAJ W LODZARNI================" << std::endl;
    while (koniec == 0) {
        if (!tura(lodziarnia, klient, wejscie, ileGalek, koniec)) {
            // Input ran out: drop the order in progress and leave the shell a fresh line.
            std::cout << std::endl;
            break;
        }
    }
    delete klient;
    return 0;
}
