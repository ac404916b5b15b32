// What releasing a sandbox does when a test passes, fails, or its home cannot be removed.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "process/sandbox_registry.h"
#include "runner/core/test_failure.h"
#include "runner/core/test_output.h"
#include "suite/fixture/sandbox_home.h"
#include "tests/lifecycle/suite_run.h"
#include "tests/support/env_override.h"

namespace {

namespace fs = std::filesystem;

/// Keeps failed sandboxes while it lives.
class KeepingFailedSandboxes {
  public:
    KeepingFailedSandboxes() { fixture::keep_failed_sandboxes(true); }
    ~KeepingFailedSandboxes() { fixture::keep_failed_sandboxes(false); }
    KeepingFailedSandboxes(const KeepingFailedSandboxes&) = delete;
    KeepingFailedSandboxes& operator=(const KeepingFailedSandboxes&) = delete;
};

/// What a test said besides its failure.
struct Said {
    std::string output;
    std::vector<std::string> warnings;
};

/// Runs `body` as a test would, with what it says captured: the failure it raised, if any.
template <class Body>
std::optional<std::string> run_as_test(Said& said, Body body) {
    runner::TestLog log;
    std::optional<std::string> failure;
    {
        const runner::CaptureScope capture(&log);
        try {
            body();
        } catch (const runner::TestFailure& raised) {
            failure = raised.message;
        }
    }
    said = Said{log.take_output(), log.take_warnings()};
    return failure;
}

// A failed test's home is kept and named in its output; a passing test's home still goes.
TEST(SandboxRelease, KeepsOnlyTheHomesOfFailedTests) {
    const support::RunFolder folder;
    const support::EnvOverride tmpdir("TEST_TMPDIR", folder.tmp().string());
    const KeepingFailedSandboxes keeping;
    Said said;
    std::string failed_home;
    const auto failure = run_as_test(said, [&] {
        const fixture::SandboxHome home = fixture::sandbox_home();
        failed_home = home.path().str();
        runner::raise_failure("it went wrong");
    });
    EXPECT_EQ(failure, std::optional<std::string>("it went wrong"));
    EXPECT_TRUE(fs::exists(failed_home)) << failed_home;
    EXPECT_EQ(said.output, "sandbox home kept: " + failed_home + "\n");

    Said passed;
    EXPECT_EQ(
        run_as_test(passed, [] { const fixture::SandboxHome home = fixture::sandbox_home(); }),
        std::nullopt);
    EXPECT_EQ(lifecycle::entries_in(folder.tmp()),
              std::vector<std::string>{fs::path(failed_home).filename().string()});
    EXPECT_EQ(passed.output, "");
}

// A home that cannot be removed is a warning of its test, never a changed verdict: a passing
// test still passes, a failing one keeps its own failure. A file of /proc stands in for such a
// home: not even root may remove it.
TEST(SandboxRelease, AHomeThatStaysIsAWarning) {
    const std::string stuck = "/proc/version";
    const std::string warning = "cannot remove sandbox home /proc/version: ";
    for (const bool failing : {false, true}) {
        Said said;
        const auto failure = run_as_test(said, [&] {
            const fixture::SandboxHome home{fixture::HostPath(stuck)};
            if (failing) runner::raise_failure("first");
        });
        EXPECT_EQ(failure, failing ? std::optional<std::string>("first") : std::nullopt);
        ASSERT_EQ(said.warnings.size(), 1u) << failing;
        EXPECT_TRUE(said.warnings[0].starts_with(warning)) << said.warnings[0];
        EXPECT_EQ(said.output, "");
    }
    process::untrack_sandbox(stuck);
}

}  // namespace
