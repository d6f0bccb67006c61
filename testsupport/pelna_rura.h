#ifndef TESTSUPPORT_PELNA_RURA_H
#define TESTSUPPORT_PELNA_RURA_H

#include <cstddef>
#include <string>

// A non-blocking pipe that is full before a program under test is given its
// zapis end as output, but for wolne bytes: every write the program makes that
// does not fit in them answers "not yet" until the test reads.
class PelnaRura {
public:
    explicit PelnaRura(std::size_t wolneBajty = 0);
    ~PelnaRura();

    PelnaRura(const PelnaRura&) = delete;
    PelnaRura& operator=(const PelnaRura&) = delete;

    bool otwarta() const;
    // Closes the program's end here, once the program has its own copy.
    void zamknijZapis();
    // Reads the pipe up to its end, and returns what came after what filled it.
    std::string odczytaj();
    // Reads what the pipe holds now, without waiting, making room, and
    // returns what of it came after what filled it.
    std::string odczytajTeraz();
    // Waits up to sekundy until the program has filled the wolne bytes.
    bool zapelniona(double sekundy) const;
    // Closes the test's end, as a reader that goes away.
    void zamknijOdczyt();

    int zapis = -1;

private:
    // Reads up to the end, or what there is now; what filled the pipe is
    // dropped.
    std::string czytaj(bool doKonca);

    int odczyt = -1;
    std::size_t wypelnienie = 0;
    std::size_t przeczytane = 0;
    std::size_t wolne = 0;
};

#endif
