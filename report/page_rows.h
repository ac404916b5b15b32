#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "report/changes.h"
#include "report/result_matrix.h"
#include "report/run_results.h"

namespace report {

/// Puts `runs` in the order a page shows them: the runs of one label (one tool's history)
/// together, at the place of the label's first run, in the order they started (started_at),
/// whatever order they were given in. With `keep_first`, the first run (the baseline) stays
/// first and alone.
void order_for_page(std::vector<RunResults>& runs, bool keep_first);

/// A column of the page's matrix: one run, or the runs of one label in the order they started,
/// shown by the last of them with the history of the others.
struct PageColumn {
    std::vector<std::size_t> runs;  ///< indexes into the page's runs, oldest first
    bool baseline = false;

    /// The run whose results the column shows: its newest.
    std::size_t shown() const { return runs.back(); }
};

/// One test across the runs a page shows: a row of the matrix, with what the page says of it.
struct PageRow : MatrixRow {
    /// Per column: what became of the test against the baseline (the first column, when there
    /// is one); `unjudged` for the baseline itself and on a page without one.
    std::vector<Change> changes;
    /// Per column: the test's verdict flips between a pass and a failure across runs of the
    /// column made with the same tool and suite revision.
    std::vector<bool> flaky_across;
    bool failed = false;     ///< it fails the run (fails_run) in some column's shown run
    bool changed = false;    ///< newly failing or fixed against the baseline
    std::size_t passes = 0;  ///< the columns whose shown run the tool passed it in
    std::size_t held = 0;    ///< the columns whose shown run holds it
};

/// What a page shows of `runs` (in order_for_page's order): its columns (each run its own,
/// except that runs of one label after the baseline share one) and its rows, the matrix of all
/// the runs. With `first_is_baseline`, every other column's shown run is compared with the
/// first run.
struct PageLayout {
    std::vector<PageColumn> columns;
    std::vector<PageRow> rows;
};

PageLayout page_layout(const std::vector<RunResults>& runs, bool first_is_baseline);

}  // namespace report
