// wypisz's write loop, and wyslij's one call in it, on writes that do not
// take the whole text at once. It calls the test program's own write
// (podmieniony_write.h), which answers as each case says.
#include "podmieniony_write.h"
#include "wyjscie.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

using Przypadek = PodmienionyWrite::Przypadek;

class WyjscieTest : public ::testing::TestWithParam<Przypadek> {};

TEST_P(WyjscieTest, SendsExactlyWhatIsLeftAfterEachWrite)
{
    PodmienionyWrite::przygotuj(GetParam());
    wypisz("NIE UDALO SIE: 1300 MB\n");
    EXPECT_EQ(PodmienionyWrite::wywolania, GetParam().wywolania);
}

INSTANTIATE_TEST_SUITE_P(Writes, WyjscieTest, ::testing::Values(
    Przypadek{"Whole", {}, {"NIE UDALO SIE: 1300 MB\n"}},
    // Interrupted by a signal before anything was written: the same again.
    Przypadek{"Interrupted", {{-1, EINTR}, {-1, EINTR}},
              {"NIE UDALO SIE: 1300 MB\n", "NIE UDALO SIE: 1300 MB\n", "NIE UDALO SIE: 1300 MB\n"}},
    // A part written, as when a signal comes in the middle: the rest follows.
    Przypadek{"Partial", {{4, 0}, {11, 0}}, {"NIE UDALO SIE: 1300 MB\n", "UDALO SIE: 1300 MB\n", "1300 MB\n"}},
    Przypadek{"PartialOfOneByte", {{1, 0}}, {"NIE UDALO SIE: 1300 MB\n", "IE UDALO SIE: 1300 MB\n"}},
    Przypadek{"PartialThenInterrupted", {{15, 0}, {-1, EINTR}},
              {"NIE UDALO SIE: 1300 MB\n", "1300 MB\n", "1300 MB\n"}},
    // An output that cannot take anything yet is waited for (standard output
    // here can), then written again.
    Przypadek{"NotYet", {{-1, EAGAIN}}, {"NIE UDALO SIE: 1300 MB\n", "NIE UDALO SIE: 1300 MB\n"}},
    Przypadek{"PartialThenNotYet", {{22, 0}, {-1, EAGAIN}}, {"NIE UDALO SIE: 1300 MB\n", "\n", "\n"}},
    // Nothing written and no error, or a failure, as on a full device or a
    // closed output: the line is dropped.
    Przypadek{"NothingWritten", {{0, 0}}, {"NIE UDALO SIE: 1300 MB\n"}},
    Przypadek{"PartialThenNothing", {{4, 0}, {0, 0}}, {"NIE UDALO SIE: 1300 MB\n", "UDALO SIE: 1300 MB\n"}},
    // errno still holds EINTR from before: it is not this call's failure.
    Przypadek{"NothingWrittenWithEintrLeftOver", {{0, EINTR}}, {"NIE UDALO SIE: 1300 MB\n"}},
    Przypadek{"NothingWrittenWithEagainLeftOver", {{0, EAGAIN}}, {"NIE UDALO SIE: 1300 MB\n"}},
    Przypadek{"Failed", {{-1, ENOSPC}}, {"NIE UDALO SIE: 1300 MB\n"}},
    Przypadek{"Closed", {{-1, EBADF}}, {"NIE UDALO SIE: 1300 MB\n"}}),
    [](const ::testing::TestParamInfo<Przypadek>& info) { return std::string(info.param.nazwa); });

// An output that cannot take anything yet, where the wait for it fails too,
// as when the limit of open files, lowered from outside, is below the one
// descriptor it waits on: the line is dropped, not tried again without end.
TEST(WyjscieCzekanieTest, DropsTheLineWhenTheWaitFails)
{
    PodmienionyWrite::przygotuj({"NotYetAndNoWait", {{-1, EAGAIN}}, {}});
    rlimit bylo;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &bylo), 0);
    rlimit zadnego = bylo;
    zadnego.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &zadnego), 0);
    wypisz("NIE UDALO SIE: 1300 MB\n");
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &bylo), 0);
    EXPECT_EQ(PodmienionyWrite::wywolania, std::vector<std::string>{"NIE UDALO SIE: 1300 MB\n"});
}

} // namespace
