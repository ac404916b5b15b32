#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "runner/test_case.h"

namespace runner {

/// How one selected test ended.
enum class TestOutcome { passed, failed, ignored };

/// Why a test failed and where: the message and the position of the failing check.
struct FailureInfo {
    std::string message;
    std::string file;
    unsigned line = 0;
    unsigned column = 0;
};

/// The outcome of one selected test, as the scheduler reports it.
struct TestResult {
    const TestCase* test = nullptr;
    TestOutcome outcome = TestOutcome::passed;
    std::optional<FailureInfo> failure;  ///< set exactly when outcome is failed
    std::string output;                  ///< captured output, ending with the failure line if any
    double seconds = 0;
};

/// "thread 'NAME' failed at FILE:LINE:COLUMN:\nMESSAGE\n", the line the runner adds to the
/// output of a failed test.
std::string failure_text(std::string_view test_name, const FailureInfo& failure);

/// A failure placed at the definition of `test` (for failures no check raised).
FailureInfo failure_at_definition(const TestCase& test, std::string message);

/// Counts of finished tests by outcome.
struct RunTotals {
    std::size_t passed = 0;
    std::size_t failed = 0;
    std::size_t ignored = 0;

    void count(TestOutcome outcome);
};

}  // namespace runner
