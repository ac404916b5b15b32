#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "report/test_status.h"

namespace report {

/// Whether a test that ended with `status` makes its run fail, as the suite judges a run: a
/// failure, an error, a pass of a test listed as an expected failure, a test the run's
/// interruption cut off. An expected failure does not. Every view of the program that says
/// "failed" means this.
bool fails_run(TestStatus status);

/// Counts of a run's tests, by the words of the suite's last line ("test result: FAILED. 20
/// passed; 0 failed; 0 ignored; ... 1 flaky; 1 failed as expected; 1 unexpectedly passing").
/// Every view (the page's header, a matrix column's header, summary, compare) counts with this.
struct RunCounts {
    std::size_t passed = 0;  ///< flaky ones included, as the suite counts them
    std::size_t failed = 0;  ///< failures and errors
    std::size_t ignored = 0;
    std::size_t flaky = 0;
    std::size_t failed_as_expected = 0;
    std::size_t unexpectedly_passing = 0;
    std::size_t not_run = 0;      ///< the suite's "did not run": --fail-fast stopped the run
    std::size_t interrupted = 0;  ///< running when the run was interrupted

    void add(TestStatus status);
    /// The tests that make the run fail (fails_run): failed, unexpectedly passing, interrupted.
    std::size_t failing() const;
};

/// The counts in the suite's words and order: "20 passed; 0 failed; 0 ignored", then each of
/// flaky, failed as expected, unexpectedly passing, did not run and interrupted that is not
/// zero; the parts joined with `separator` ("; " as the suite writes them, ", " on a page).
std::string counts_words(const RunCounts& counts, std::string_view separator = "; ");

}  // namespace report
