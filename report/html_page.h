#pragma once

#include <string>
#include <vector>

#include "report/run_results.h"

namespace report {

/// One self-contained HTML page over `runs` (docs/results-format.md names its parts for
/// programs). One run: its summary, then a table of its tests (outcome, time, tries, failure
/// and where it happened). Several: a matrix with a row per test and a column per run, each
/// column headed by the run's label, platform, tool, suite, date and counts, each row ending
/// with how many runs the tool passed it in. Every cell links to that test's transcript in that
/// run, below the table, where each test has its description too. With `first_is_baseline`
/// the other runs' cells are compared with the first run's: the cells newly failing or fixed
/// stand out, and the top counts them ("2 newly failing, 1 fixed"). A status filter (failed,
/// changed, all) lives in the address (?status=failed). The page loads nothing from anywhere,
/// reads the same without its script, follows the system's light or dark setting, and shows
/// every byte of the runs as text.
std::string html_page(const std::vector<RunResults>& runs, bool first_is_baseline);

}  // namespace report
