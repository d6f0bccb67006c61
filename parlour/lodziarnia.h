#ifndef PARLOUR_LODZIARNIA_H
#define PARLOUR_LODZIARNIA_H

class Osoba;

// The ice-cream parlour: a three-flavour menu and the list of sales, oldest first.
// The sale count is class-wide, so a run holds one parlour.
class Lodziarnia {
public:
    // One sale: the amount charged and the account it was charged to.
    class Tr {
    public:
        Tr(double kwota, int nrKonta);

        double kwota;
        int nrKonta;
    };

    static constexpr int iloscSmakow = 3;

    Lodziarnia();
    ~Lodziarnia();

    // The parlour owns its tables and every sale record.
    Lodziarnia(const Lodziarnia&) = delete;
    Lodziarnia& operator=(const Lodziarnia&) = delete;

    // Charges the account of osoba and records the sale; the caller checks the balance.
    void sp(Osoba* osoba, double kwota);
    // Appends tr to the list and takes ownership of it.
    void adTr(Tr* tr);

    // Amount and account number of sale i, counted from 0; std::out_of_range
    // unless 0 <= i < iloscTr.
    double operator()(int i) const;
    int operator[](int i) const;

private:
    const Tr& sprzedaz(int i) const;

    Tr** transakcje;

public:
    const char** smaki;
    double* ceny;

    // Number of sales recorded.
    static int iloscTr;
};

#endif
