// The ice-cream parlour dialogue: one customer orders scoops, pays from the
// account or gets it topped up, and sees the balance and every sale after each
// order, until answering that they are done.
#include "ekran.h"
#include "lodziarnia.h"
#include "osoba.h"
#include "wejscie.h"

#include <string>

namespace {

const char* const pozaMenu = "nie ma smaku o takim numerze, wybierz 1, 2 lub 3";

// The dialogue reads the menu only through these.
const char** Lodziarnia::*const smakiMenu = &Lodziarnia::smaki;
double* Lodziarnia::*const cenyMenu = &Lodziarnia::ceny;

void wypiszMenu(Ekran& ekran, const Lodziarnia& lodziarnia)
{
    ekran << Ekran::endl << "Dostepne smaki(wybierz numer): " << Ekran::endl;
    for (int n = 1; n <= Lodziarnia::iloscSmakow; ++n)
        ekran << n << ". " << (lodziarnia.*smakiMenu)[n - 1] << " za " << (lodziarnia.*cenyMenu)[n - 1]
              << Ekran::endl;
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

void rozlicz(Ekran& ekran, Lodziarnia& lodziarnia, Osoba* klient, double suma)
{
    if (klient->konto.stanK() >= suma) {
        lodziarnia.sp(klient, suma);
        ekran << "dokonano zakupu konto zostalo obciazone na kwote: " << suma << Ekran::endl;
    } else {
        ekran << "brak srodkow na koncie, popros mame o doladowanie" << Ekran::endl;
        ekran << "z okazji dnia dziecka mam sie lituje konto doladowane na kwote: 10" << Ekran::endl;
        klient->konto.wplata(10);
    }
    ekran << "stan konta: " << klient->konto.stanK() << Ekran::endl;
}

void wypiszTransakcje(Ekran& ekran, const Lodziarnia& lodziarnia)
{
    ekran << Ekran::endl << "dokonane tranzakcje: " << Lodziarnia::iloscTr << Ekran::endl;
    for (int k = 0; k < Lodziarnia::iloscTr; ++k) {
        ekran << "--------------tranzakacja nr " << k + 1 << "--------------" << Ekran::endl;
        ekran << "konto nr: " << lodziarnia[k] << Ekran::endl;
        ekran << "kwota: " << lodziarnia(k) << Ekran::endl;
    }
}

// One turn: order, payment, report and the finish question. False if the
// input ended during the turn.
bool tura(Ekran& ekran, Wejscie& wejscie, Lodziarnia& lodziarnia, Osoba* klient, int& ileGalek, int& koniec)
{
    if (!wejscie.zapytaj("ile galek sobie zyczysz?: ", ileGalek))
        return false;
    wypiszMenu(ekran, lodziarnia);
    double suma = 0;
    if (!zbierzZamowienie(lodziarnia, wejscie, ileGalek, suma))
        return false;
    rozlicz(ekran, lodziarnia, klient, suma);
    wypiszTransakcje(ekran, lodziarnia);
    ekran << Ekran::endl;
    return wejscie.zapytajTakNie("Koniec? tak(1)/nie(0)", koniec);
}

} // namespace

int main()
{
    Osoba* klient = new Osoba("m", 12);
    klient->konto.wplata(10);
    Lodziarnia lodziarnia;
    Ekran ekran;
    Wejscie wejscie(ekran);
    int koniec = 0;
    int ileGalek = 0;

    ekran << "================WITAJ W LODZARNI================" << Ekran::endl;
    while (koniec == 0) {
        if (!tura(ekran, wejscie, lodziarnia, klient, ileGalek, koniec)) {
            // Input ran out: drop the order in progress and leave the shell a fresh line.
            ekran << Ekran::endl;
            break;
        }
    }
    delete klient;
    return 0;
}
