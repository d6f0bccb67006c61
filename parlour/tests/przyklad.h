#ifndef PARLOUR_TESTS_PRZYKLAD_H
#define PARLOUR_TESTS_PRZYKLAD_H

// One step of a session played as a person would play it.
struct Krok {
    const char* pytanie; // how the output ends while the program waits
    const char* odpowiedz;
};

// The first turn of transcripts/example: two scoops, flavours 1 and 3, then
// finish.
const Krok sesja[] = {
    {"ile galek sobie zyczysz?: ", "2\n"},
    {"smak galki 1(numer): ", "1\n"},
    {"smak galki 2(numer): ", "3\n"},
    {"Koniec? tak(1)/nie(0)", "1\n"},
};

#endif
