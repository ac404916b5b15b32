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

/// Runs `body` as a test would, with its output captured: the failure it raised, if any.
template <class Body>
std::optional<std::string> run_as_test(std::string& output, Body body) {
    const runner::CaptureScope capture(&output);
    try {
        body();
    } catch (const runner::TestFailure& failure) {
        return failure.message;
    }
    return std::nullopt;
}

// A failed test's home is kept and named in its output; a passing test's home still goes.
TEST(SandboxRelease, KeepsOnlyTheHomesOfFailedTests) {
    const support::RunFolder folder;
    const support::EnvOverride tmpdir("TEST_TMPDIR", folder.tmp().string());
    const KeepingFailedSandboxes keeping;
    std::string output;
    std::string failed_home;
    const auto failure = run_as_test(output, [&] {
        const fixture::SandboxHome home = fixture::sandbox_home();
        failed_home = home.path().str();
        runner::raise_failure("it went wrong");
    });
    EXPECT_EQ(failure, std::optional<std::string>("it went wrong"));
    EXPECT_TRUE(fs::exists(failed_home)) << failed_home;
    EXPECT_EQ(output, "sandbox home kept: " + failed_home + "\n");

    std::string passed_output;
    EXPECT_EQ(run_as_test(passed_output,
                          [] { const fixture::SandboxHome home = fixture::sandbox_home(); }),
              std::nullopt);
    EXPECT_EQ(lifecycle::entries_in(folder.tmp()),
              std::vector<std::string>{fs::path(failed_home).filename().string()});
    EXPECT_EQ(passed_output, "");
}

// A home that cannot be removed fails a passing test, and only adds a line to a failing one.
// A file of /proc stands in for such a home: not even root may remove it.
TEST(SandboxRelease, AHomeThatStaysIsAFailure) {
    const std::string stuck = "/proc/version";
    std::string output;
    const auto failure =
        run_as_test(output, [&] { const fixture::SandboxHome home{fixture::HostPath(stuck)}; });
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(failure->starts_with("cannot remove sandbox home /proc/version: ")) << *failure;

    std::string failing_output;
    const auto first = run_as_test(failing_output, [&] {
        const fixture::SandboxHome home{fixture::HostPath(stuck)};
        runner::raise_failure("first");
    });
    EXPECT_EQ(first, std::optional<std::string>("first"));
    EXPECT_TRUE(failing_output.starts_with("cannot remove sandbox home /proc/version: "))
        << failing_output;
    process::untrack_sandbox(stuck);
}

}  // namespace
