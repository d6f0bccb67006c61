#ifndef MEMPROBE_TESTS_UDAWANA_H
#define MEMPROBE_TESTS_UDAWANA_H

#include <string>

// While it lives, the programs the test starts have the pretended free store
// (udawana_pamiec.cpp), which grants every size up to mb MiB, or every size if
// mb is null.
class UdawanaPamiec {
public:
    explicit UdawanaPamiec(const char* mb = nullptr);
    ~UdawanaPamiec();

    UdawanaPamiec(const UdawanaPamiec&) = delete;
    UdawanaPamiec& operator=(const UdawanaPamiec&) = delete;

private:
    std::string poprzedni;
};

#endif
