#ifndef PARLOUR_OSOBA_H
#define PARLOUR_OSOBA_H

// A customer: a name, an attribute and one bank account. Account numbers come
// from the class-wide counter Osoba::ID, so the first person gets number 1.
class Osoba {
public:
    class Konto {
    public:
        Konto();
        explicit Konto(int nr);

        double stanK() const;
        int nrKonta() const;
        void wplata(double kwota);
        void wyplata(double kwota);

    private:
        int numer;
        double saldo;
    };

    Osoba(const char* imie, int cecha);
    ~Osoba();

    // The person owns its name array.
    Osoba(const Osoba&) = delete;
    Osoba& operator=(const Osoba&) = delete;

    Konto konto;

    // Number of the account issued last, which is also the number of persons created.
    static int ID;

private:
    char* imie;
    [[maybe_unused]] int cecha; // kept as given; nothing reads it
};

#endif
