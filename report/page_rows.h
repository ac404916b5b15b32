#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "report/changes.h"
#include "report/run_results.h"

namespace report {

/// One test across the runs a page shows: a row of the matrix.
struct PageRow {
    std::string name;
    std::string description;  ///< the first run's that has one
    /// Per run, in the page's order: the test's record, or null when the run does not hold it.
    std::vector<const TestRecord*> cells;
    /// Per run: what became of the test against the baseline (the first run, when there is
    /// one); `unjudged` for the baseline itself and on a page without one.
    std::vector<Change> changes;
    bool failed = false;     ///< the tool failed it in some run
    bool changed = false;    ///< newly failing or fixed against the baseline; without one, its
                             ///< verdicts differ between the runs
    std::size_t passes = 0;  ///< the runs in which the tool passed it
    std::size_t held = 0;    ///< the runs that hold it
};

/// The rows of a page over `runs`: every test any run holds, once, in the order the runs list
/// them (the first run's order, then what later runs add). With `first_is_baseline`, every
/// other run's cells are compared with the first run's.
std::vector<PageRow> page_rows(const std::vector<RunResults>& runs, bool first_is_baseline);

}  // namespace report
