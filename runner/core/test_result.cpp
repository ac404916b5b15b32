/*
 * Turns a test's outcome into the run's verdict and the run's counts, and builds the failure
 * records and text that reports show.
 */
#include "runner/core/test_result.h"

#include <utility>

namespace runner {

bool fails_run(TestOutcome outcome) {
    switch (outcome) {
        case TestOutcome::failed:
        case TestOutcome::passed_unexpectedly:
            return true;
        case TestOutcome::passed:
        case TestOutcome::ignored:
        case TestOutcome::failed_as_expected:
            return false;
    }
    // Reached by a value outside the enumeration, which then fails the run. Having no default
    // label lets the compiler warn about an outcome left out above.
    return true;
}

std::string failure_text(std::string_view test_name, const FailureInfo& failure) {
    std::string text = "thread '";
    text.append(test_name);
    text += "' failed at " + failure.file + ':' + std::to_string(failure.line) + ':' +
            std::to_string(failure.column) + ":\n" + failure.message + '\n';
    return text;
}

FailureInfo failure_at_definition(const TestCase& test, std::string message) {
    return FailureInfo{std::move(message), std::string(test.source_file), test.start_line,
                       test.start_column};
}

void RunTotals::count(TestOutcome outcome, bool was_flaky) {
    // A flaky pass raises both flaky and passed, which is why finished() leaves flaky out.
    if (was_flaky) ++flaky;
    switch (outcome) {
        case TestOutcome::passed:
            ++passed;
            return;
        case TestOutcome::failed:
            ++failed;
            return;
        case TestOutcome::ignored:
            ++ignored;
            return;
        case TestOutcome::failed_as_expected:
            ++failed_as_expected;
            return;
        case TestOutcome::passed_unexpectedly:
            ++passed_unexpectedly;
            return;
    }
}

}  // namespace runner
