#ifndef PARLOUR_KONSOLA_H
#define PARLOUR_KONSOLA_H

#include <streambuf>

// Standard output with no buffer of its own: each piece handed to sputn goes
// out at once, in one write call of the platform's, so there is nothing left
// for a sync to send. A write that fails is dropped.
class Konsola : public std::streambuf {
public:
    Konsola() = default;

    Konsola(const Konsola&) = delete;
    Konsola& operator=(const Konsola&) = delete;

protected:
    std::streamsize xsputn(const char* tekst, std::streamsize dlugosc) override;
    int_type overflow(int_type znak) override;
    int sync() override;
};

#endif
