#pragma once

#include <string>
#include <vector>

#include "report/run_results.h"

namespace report {

/// What a page shows beside its runs.
struct PageOptions {
    /// The other runs are compared with the first, the baseline.
    bool first_is_baseline = false;
    /// Where the suite's source files are: each test's FILE:LINE links to this followed by
    /// FILE#LLINE. Empty: no links. An http or https address.
    std::string source_url;
};

/// One self-contained HTML page over `runs`, which stand in order_for_page's order
/// (docs/results-format.md names its parts for programs). Its title names the run, or the
/// number of runs and what their labels share. At the top, the run's counts as the suite's last
/// line gives them (one run) or its runs, and a list of the failures: each test that fails a
/// run (fails_run) once, the runs it fails in and the first line of its message, each a link to
/// its transcript. One run: a table of its tests (outcome, time, tries, failure and where it
/// happened). Several: a matrix with a row per test and a column per run, or per label when a
/// label has several runs: that column shows the newest run, and for each test the strip of its
/// outcomes over the label's runs, since when its current state holds, and whether it flips
/// between pass and failure with the same tool and suite. Column headers (the label and counts)
/// and test names stay in view as the grid scrolls; each failing cell shows its message's first
/// line; a section lists every run in full. Every cell links to that test's transcript in that
/// run, below the table, where each test has its description too. With `first_is_baseline` the
/// other columns are compared with the first run: the cells newly failing or fixed stand out,
/// and the top counts them ("9 newly failing results in 4 tests"). A status filter (failed, and
/// changed with a baseline) lives in the address (?status=failed); failed also drops the columns
/// in which nothing fails, and a filter that matches nothing says so. The page loads nothing
/// from anywhere, reads the same without its script, follows the system's light or dark setting,
/// and shows every byte of the runs as text.
std::string html_page(const std::vector<RunResults>& runs, const PageOptions& options);

}  // namespace report
