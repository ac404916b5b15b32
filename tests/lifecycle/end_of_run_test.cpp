// What the end of a run does with a sandbox it cannot remove.

#include <gtest/gtest.h>

#include <string>

#include "tests/lifecycle/suite_run.h"
#include "tests/support/child_outcome.h"

namespace {

// The test itself passed, but the run could not remove a home: the report warns, naming it,
// and the verdict and the exit status stay those of the test.
TEST(EndOfRun, AHomeThatStaysIsAWarningOfTheRun) {
    const support::RunFolder folder;
    process::Subprocess suite = lifecycle::start_suite(STUCK_HOME_SUITE, folder, {});
    const support::ChildOutcome run = support::finish_child(suite);
    EXPECT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("\nwarnings:\n    cannot remove sandbox home /proc/version: "),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("test result: ok. 1 passed"), std::string::npos) << run.out;
}

}  // namespace
