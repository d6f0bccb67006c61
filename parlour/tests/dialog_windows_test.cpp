// Plays the example session with the real parlour.exe through pipes, as a
// program that drives it does on Windows: each answer is written only once its
// question has arrived. On a pipe the C library keeps what is written until
// its buffer is full or the program ends, unless the program sends each
// prompt on itself before it waits; a prompt kept back leaves the session
// stuck at its first question.
#include "przyklad.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include <windows.h>

namespace {

std::string zPliku(const char* sciezka)
{
    std::ifstream plik(sciezka, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(plik), std::istreambuf_iterator<char>());
}

// The text as a program in text mode writes it: every line end is CR LF.
std::string zCrLf(std::string tekst)
{
    for (std::string::size_type i = 0; (i = tekst.find('\n', i)) != std::string::npos; i += 2)
        tekst.replace(i, 1, "\r\n");
    return tekst;
}

bool konczySie(const std::string& tekst, const std::string& koncowka)
{
    return tekst.size() >= koncowka.size() &&
           tekst.compare(tekst.size() - koncowka.size(), koncowka.size(), koncowka) == 0;
}

// A program run as a child process, its standard input a pipe that the test
// writes to, its standard output and standard error one pipe that it reads.
class Potomek {
public:
    explicit Potomek(const char* program);
    ~Potomek();

    Potomek(const Potomek&) = delete;
    Potomek& operator=(const Potomek&) = delete;

    bool uruchomiony() const { return proces != nullptr; }
    // Reads the output until it ends with koncowka or sekundy have passed.
    bool czytajDo(const std::string& koncowka, DWORD sekundy);
    bool napisz(const std::string& dane);
    // Waits up to sekundy for the child to end, then collects what it wrote
    // last and its exit code.
    bool czekaj(DWORD sekundy, DWORD& kod);

    std::string tekst;

private:
    // Appends what the output holds to tekst; false once it has ended.
    bool czytajDostepne();

    HANDLE proces = nullptr;
    HANDLE doWejscia = nullptr;
    HANDLE zWyjscia = nullptr;
};

Potomek::Potomek(const char* program)
{
    SECURITY_ATTRIBUTES dziedziczone{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE wejscie = nullptr;
    HANDLE wyjscie = nullptr;
    if (!CreatePipe(&wejscie, &doWejscia, &dziedziczone, 0))
        return;
    if (CreatePipe(&zWyjscia, &wyjscie, &dziedziczone, 0)) {
        // Only the child's ends go to the child.
        SetHandleInformation(doWejscia, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(zWyjscia, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOA start{};
        start.cb = sizeof start;
        start.dwFlags = STARTF_USESTDHANDLES;
        start.hStdInput = wejscie;
        start.hStdOutput = wyjscie;
        start.hStdError = wyjscie;
        std::string polecenie = std::string("\"") + program + "\"";
        PROCESS_INFORMATION info{};
        if (CreateProcessA(nullptr, &polecenie[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &info)) {
            proces = info.hProcess;
            CloseHandle(info.hThread);
        }
        CloseHandle(wyjscie);
    }
    CloseHandle(wejscie);
}

Potomek::~Potomek()
{
    if (proces != nullptr) {
        TerminateProcess(proces, 1);
        CloseHandle(proces);
    }
    for (HANDLE h : {doWejscia, zWyjscia}) {
        if (h != nullptr)
            CloseHandle(h);
    }
}

bool Potomek::czytajDostepne()
{
    DWORD dostepne = 0;
    if (!PeekNamedPipe(zWyjscia, nullptr, 0, nullptr, &dostepne, nullptr))
        return false;
    while (dostepne > 0) {
        char bufor[4096];
        DWORD przeczytane = 0;
        const DWORD ile = dostepne < sizeof bufor ? dostepne : sizeof bufor;
        if (!ReadFile(zWyjscia, bufor, ile, &przeczytane, nullptr) || przeczytane == 0)
            return false;
        tekst.append(bufor, przeczytane);
        dostepne -= przeczytane;
    }
    return true;
}

bool Potomek::czytajDo(const std::string& koncowka, DWORD sekundy)
{
    const DWORD poczatek = GetTickCount();
    while (!konczySie(tekst, koncowka)) {
        if (!czytajDostepne() || GetTickCount() - poczatek > sekundy * 1000)
            return false;
        Sleep(10);
    }
    return true;
}

bool Potomek::napisz(const std::string& dane)
{
    DWORD zapisane = 0;
    return WriteFile(doWejscia, dane.data(), static_cast<DWORD>(dane.size()), &zapisane, nullptr) &&
           zapisane == dane.size();
}

bool Potomek::czekaj(DWORD sekundy, DWORD& kod)
{
    if (WaitForSingleObject(proces, sekundy * 1000) != WAIT_OBJECT_0)
        return false;
    while (czytajDostepne()) {
    }
    return GetExitCodeProcess(proces, &kod) != 0;
}

// Under wine the build's paths lie on drive Z:, the root of the Unix file
// system. A start of wine under emulation, on a busy machine, takes seconds.
TEST(DialogWindowsTest, EachQuestionIsShownBeforeTheAnswerOnAPipe)
{
    Potomek p("Z:" PARLOUR_PATH);
    ASSERT_TRUE(p.uruchomiony()) << "cannot start " PARLOUR_PATH ": " << GetLastError();
    for (const Krok& k : sesja) {
        ASSERT_TRUE(p.czytajDo(k.pytanie, 30)) << "not shown before its answer: " << k.pytanie << "\nso far:\n"
                                               << p.tekst;
        ASSERT_TRUE(p.napisz(k.odpowiedz));
    }
    DWORD kod = 1;
    ASSERT_TRUE(p.czekaj(30, kod)) << "still running:\n" << p.tekst;
    EXPECT_EQ(kod, 0u);
    EXPECT_EQ(p.tekst, zCrLf(zPliku("Z:" TRANSCRIPTS_DIR "/example.out")));
}

} // namespace
