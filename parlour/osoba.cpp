/*
 * Gives each new person a copy of the name and an account numbered from the shared counter ID.
 */
#include "osoba.h"

#include <cstring>
#include <limits>
#include <stdexcept>

int Osoba::ID = 0;

Osoba::Konto::Konto() : numer(0), saldo(0) {}

Osoba::Konto::Konto(int nr) : numer(nr), saldo(0) {}

double Osoba::Konto::stanK() const { return saldo; }

int Osoba::Konto::nrKonta() const { return numer; }

void Osoba::Konto::wplata(double kwota) { saldo += kwota; }

// Has no lower limit: the caller compares stanK with the amount first.
void Osoba::Konto::wyplata(double kwota) { saldo -= kwota; }

Osoba::Osoba(const char* imie, int cecha) : konto(), imie(nullptr), cecha(0)
{
    // Refuse before anything is allocated: no number is used up and nothing leaks.
    if (ID == std::numeric_limits<int>::max())
        throw std::overflow_error("Osoba: no account numbers left");
    this->imie = new char[std::strlen(imie) + 1];
    std::strcpy(this->imie, imie);
    this->cecha = cecha;
    // Advanced only after the name is allocated, so a failed new uses up no number.
    ++ID;
    konto = Konto(ID);
}

Osoba::~Osoba() { delete[] imie; }
