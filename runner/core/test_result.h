#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/core/test_case.h"

namespace runner {

/// How one selected test ended. The last two concern tests listed as expected failures: one
/// that failed as listed, and one that passed although listed.
enum class TestOutcome { passed, failed, ignored, failed_as_expected, passed_unexpectedly };

/// True for the outcomes that make the run fail.
bool fails_run(TestOutcome outcome);

/// Why a test failed and where: the message and the position of the failing check.
struct FailureInfo {
    std::string message;
    std::string file;
    unsigned line = 0;
    unsigned column = 0;
    /// Set when the failure is an error of the test, no verdict on what it tests: why. Such a
    /// failure is never an expected one.
    std::string error{};
};

/// One try of a test that failed and was run again.
struct FailedTry {
    FailureInfo failure;
    std::string output;  ///< captured output of that try, ending with the failure line
    double seconds = 0;
    unsigned try_number = 1;
};

/// The outcome of one selected test, as the scheduler reports it.
struct TestResult {
    const TestCase* test = nullptr;
    TestOutcome outcome = TestOutcome::passed;
    /// Set exactly when the deciding try failed (failed and failed_as_expected).
    std::optional<FailureInfo> failure;
    std::string output;       ///< captured output of the deciding try, ending with the failure line
    double seconds = 0;       ///< all tries together
    unsigned try_number = 1;  ///< the try that decided the outcome, from 1
    unsigned tries_allowed = 1;           ///< 1 plus the retries the test was given
    std::vector<FailedTry> failed_tries;  ///< the tries before the deciding one, oldest first
    std::vector<std::string> warnings;    ///< what the tests said that changes no verdict

    /// Passed, but only on a retry.
    bool flaky() const { return outcome == TestOutcome::passed && try_number > 1; }
};

/// A test that was still running when the run was interrupted, as far as it got.
struct InterruptedTest {
    const TestCase* test = nullptr;
    double seconds = 0;
    std::string output;  ///< its output so far and what its unfinished steps say
};

/// "thread 'NAME' failed at FILE:LINE:COLUMN:\nMESSAGE\n", the line the runner adds to the
/// output of a failed test.
std::string failure_text(std::string_view test_name, const FailureInfo& failure);

/// A failure placed at the definition of `test` (for failures no check raised).
FailureInfo failure_at_definition(const TestCase& test, std::string message);

/// Counts of results by outcome, and of the flaky ones among the passed.
struct RunTotals {
    std::size_t passed = 0;
    std::size_t failed = 0;
    std::size_t ignored = 0;
    std::size_t failed_as_expected = 0;
    std::size_t passed_unexpectedly = 0;
    std::size_t flaky = 0;

    void count(TestOutcome outcome, bool flaky = false);
    std::size_t finished() const {
        return passed + failed + ignored + failed_as_expected + passed_unexpectedly;
    }
    /// True when no result makes the run fail.
    bool ok() const { return failed == 0 && passed_unexpectedly == 0; }
};

}  // namespace runner
