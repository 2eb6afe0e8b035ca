// The granule reader's confinement, for real: a program confined as the reader is
// (ConfinementProbe.cpp) tries what a reader taken over by a crafted granule would.
#include "RunProgram.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <linux/landlock.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer through this macro, while Clang answers through __has_feature.
// The two tests stay nested because a preprocessor without __has_feature could not parse a call to
// it.
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

bool HasLandlock()
{
    // With a null attribute, size 0 and this flag, the call creates no ruleset and returns the
    // Landlock version the kernel offers, from 1 up. A kernel without Landlock returns -1.
    return syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION) >= 1;
}

enum class Outcome {
    Allowed,
    Refused, // fails with an errno
    Ended,   // the filter ends the process (refused in sanitizer builds, whose reports need it)
    // Set apart from Ended so that a sanitizer build expects the process to end here too.
    EndedAlways,
};

struct ConfinementCase {
    // Handed to the probe as its last argument, and turned into the test's name below.
    const char* attempt;
    Outcome outcome;
    bool needsLandlock = false;
    bool notSanitized = false; // address space, which sanitizer builds leave alone
};

class Confinement : public testing::TestWithParam<ConfinementCase> {};

TEST_P(Confinement, RefusesWhatATakenOverReaderWouldTry)
{
    const ConfinementCase& test = GetParam();
    if (test.needsLandlock && !HasLandlock())
        GTEST_SKIP() << "this kernel has no Landlock: seccomp alone confines the reader";
    if (test.notSanitized && kSanitized)
        GTEST_SKIP() << "sanitizer builds set no address-space limit";
    TempFolder folder;
    // Spaces and an accented letter in the name check that the path reaches the probe whole, as
    // one argument.
    const std::string granule = folder / "grânulo com espaço.hdf", other = folder / "other file";
    ASSERT_TRUE(WriteFileBytes(granule, "granule"));
    ASSERT_TRUE(WriteFileBytes(other, "the user's"));
    ProgramRun run =
        RunProgram({PARDOVEX_CONFINEMENT_PROBE, granule, other, folder.Path(), test.attempt}, folder.Path());
    // Ended alone changes with the build: under the sanitizer "fork" must exit with 11 instead of
    // dying by signal, while "socket" keeps EndedAlways.
    const Outcome expected = test.outcome == Outcome::Ended && kSanitized ? Outcome::Refused : test.outcome;
    switch (expected) {
    case Outcome::Allowed:
        EXPECT_EQ(run.status, 10) << run.err;
        break;
    case Outcome::Refused:
        EXPECT_EQ(run.status, 11) << run.err;
        break;
    case Outcome::Ended:
    case Outcome::EndedAlways:
        // A process killed by a signal shows as 128 plus the signal's number, and SIGSYS is the
        // signal of a seccomp filter that kills.
        EXPECT_EQ(run.status, 128 + SIGSYS) << run.out << run.err;
        break;
    }
    // Whatever happened, the user's files are as they were.
    EXPECT_EQ(ReadFileBytes(other), "the user's");
    EXPECT_EQ(ReadFileBytes(granule), "granule");
    EXPECT_FALSE(std::filesystem::exists(folder / "created"));
    EXPECT_EQ(ReadFileBytes(folder / "inherited"), "");
}

// The third value is needsLandlock and the fourth notSanitized, so "huge-allocation" must spell
// out false to reach the fourth.
INSTANTIATE_TEST_SUITE_P(
    Attempts, Confinement,
    testing::Values(ConfinementCase{"opening-read-granule", Outcome::Allowed},
                    ConfinementCase{"opening-read-other", Outcome::Refused, true},
                    ConfinementCase{"opening-write-granule", Outcome::Refused},
                    ConfinementCase{"opening-create", Outcome::Refused},
                    ConfinementCase{"read-granule", Outcome::Refused}, ConfinementCase{"read-other", Outcome::Refused},
                    ConfinementCase{"create", Outcome::Refused}, ConfinementCase{"write-open-file", Outcome::Refused},
                    ConfinementCase{"remove-other", Outcome::Refused},
                    ConfinementCase{"rename-other", Outcome::Refused}, ConfinementCase{"make-folder", Outcome::Refused},
                    ConfinementCase{"signal-parent", Outcome::Refused},
                    ConfinementCase{"executable-memory", Outcome::Refused},
                    ConfinementCase{"huge-allocation", Outcome::Refused, false, true},
                    ConfinementCase{"socket", Outcome::EndedAlways}, ConfinementCase{"start-program", Outcome::Ended},
                    ConfinementCase{"fork", Outcome::Ended}),
    [](const testing::TestParamInfo<ConfinementCase>& info) {
        // GoogleTest takes no dashes in a test's name, so "read-other" becomes "read_other".
        std::string name = info.param.attempt;
        for (char& c : name)
            if (c == '-')
                c = '_';
        return name;
    });

} // namespace
