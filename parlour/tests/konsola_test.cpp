// naKonsole's write loop on writes that do not take the whole text at once.
// It calls the test program's own write (podmieniony_write.h), which answers
// as each case says.
#include "konsola.h"
#include "podmieniony_write.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

using Przypadek = PodmienionyWrite::Przypadek;

class KonsolaTest : public ::testing::TestWithParam<Przypadek> {};

TEST_P(KonsolaTest, SendsWhatIsLeftAfterEachWrite)
{
    PodmienionyWrite::przygotuj(GetParam());
    naKonsole("linia\n", 6);
    EXPECT_EQ(PodmienionyWrite::wywolania, GetParam().wywolania);
}

INSTANTIATE_TEST_SUITE_P(Writes, KonsolaTest, ::testing::Values(
    // Interrupted by a signal before anything was written: the same again.
    Przypadek{"Interrupted", {{-1, EINTR}, {-1, EINTR}}, {"linia\n", "linia\n", "linia\n"}},
    // A part written, as when a signal comes in the middle: the rest follows.
    Przypadek{"Partial", {{2, 0}, {1, 0}}, {"linia\n", "nia\n", "ia\n"}},
    Przypadek{"PartialThenInterrupted", {{4, 0}, {-1, EINTR}}, {"linia\n", "a\n", "a\n"}},
    // Nothing written and no error, or a failure, as on a full device: the
    // line is dropped.
    Przypadek{"NothingWritten", {{0, 0}}, {"linia\n"}},
    Przypadek{"PartialThenNothing", {{3, 0}, {0, 0}}, {"linia\n", "ia\n"}},
    // errno still holds EINTR from before: it is not this call's failure.
    Przypadek{"NothingWrittenWithEintrLeftOver", {{0, EINTR}}, {"linia\n"}},
    Przypadek{"Failed", {{-1, ENOSPC}}, {"linia\n"}}),
    [](const ::testing::TestParamInfo<Przypadek>& info) { return std::string(info.param.nazwa); });

} // namespace
