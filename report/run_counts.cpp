/*
 * Sorts a test's status two ways, by whether it fails the run and by which counters it raises, and
 * writes the counters as words. The switches in fails_run and RunCounts::add must agree: a status
 * that fails the run has to land in a counter that failing() sums, or the two answers part.
 */
#include "report/run_counts.h"

namespace report {

bool fails_run(TestStatus status) {
    switch (status) {
        case TestStatus::failed:
        case TestStatus::error:
        case TestStatus::unexpectedly_passing:
        case TestStatus::interrupted:
            return true;
        case TestStatus::passed:
        case TestStatus::flaky:
        case TestStatus::expected_failure:
        case TestStatus::ignored:
        case TestStatus::not_run:
            return false;
    }
    // Reached only by a value outside the enumerators, which then counts as failing instead of
    // slipping through as a pass.
    return true;
}

void RunCounts::add(TestStatus status) {
    switch (status) {
        case TestStatus::passed:
            ++passed;
            return;
        // Raises two counters, so the counters may sum to more than the number of tests: one
        // passed and one flaky test give passed 2, flaky 1.
        case TestStatus::flaky:
            ++passed;
            ++flaky;
            return;
        case TestStatus::failed:
        case TestStatus::error:
            ++failed;
            return;
        case TestStatus::expected_failure:
            ++failed_as_expected;
            return;
        case TestStatus::unexpectedly_passing:
            ++unexpectedly_passing;
            return;
        case TestStatus::ignored:
            ++ignored;
            return;
        case TestStatus::not_run:
            ++not_run;
            return;
        case TestStatus::interrupted:
            ++interrupted;
            return;
    }
}

// Errors are already inside failed, so adding them here would count them twice.
std::size_t RunCounts::failing() const {
    return failed + unexpectedly_passing + interrupted;
}

std::string counts_words(const RunCounts& counts, std::string_view separator) {
    std::string text = std::to_string(counts.passed) + " passed" + std::string(separator) +
                       std::to_string(counts.failed) + " failed" + std::string(separator) +
                       std::to_string(counts.ignored) + " ignored";
    // Leaves out a zero count together with its separator: 3 passed and 1 flaky end in "0 ignored;
    // 1 flaky".
    const auto add = [&](std::size_t count, std::string_view what) {
        if (count != 0)
            text += std::string(separator) + std::to_string(count) + ' ' + std::string(what);
    };
    add(counts.flaky, "flaky");
    add(counts.failed_as_expected, "failed as expected");
    add(counts.unexpectedly_passing, "unexpectedly passing");
    add(counts.not_run, "did not run");
    add(counts.interrupted, "interrupted");
    return text;
}

}  // namespace report
