#include "report/page_rows.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "report/run_counts.h"

namespace report {
namespace {

/// The columns of `runs` (in order_for_page's order): consecutive runs of one label share one,
/// but for the baseline, which stands alone.
std::vector<PageColumn> columns_of(const std::vector<RunResults>& runs, bool first_is_baseline) {
    std::vector<PageColumn> columns;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const bool baseline = first_is_baseline && r == 0;
        const bool joins = !columns.empty() && !columns.back().baseline &&
                           runs[columns.back().shown()].label == runs[r].label;
        if (joins) {
            columns.back().runs.push_back(r);
        } else {
            columns.push_back(PageColumn{{r}, baseline});
        }
    }
    return columns;
}

/// Whether the test of `row` both passed and failed in runs of `column` that the same tool and
/// suite judged.
bool flips(const std::vector<RunResults>& runs, const PageColumn& column, const MatrixRow& row) {
    std::map<std::string, unsigned> seen;  // by tool and suite: 1 a pass, 2 a failure
    for (const std::size_t r : column.runs) {
        const Verdict verdict = verdict_in(row.cells[r]);
        if (verdict == Verdict::none) continue;
        unsigned& marks = seen[runs[r].tool + '\n' + runs[r].suite()];
        marks |= verdict == Verdict::pass ? 1U : 2U;
        if (marks == 3U) return true;
    }
    return false;
}

}  // namespace

void order_for_page(std::vector<RunResults>& runs, bool keep_first) {
    const std::size_t first = keep_first && !runs.empty() ? 1 : 0;
    std::map<std::string, std::size_t> place_of_label;
    std::vector<std::size_t> place(runs.size(), 0);
    for (std::size_t r = first; r < runs.size(); ++r) {
        place[r] = place_of_label.try_emplace(runs[r].label, r).first->second;
    }
    std::vector<std::size_t> order(runs.size());
    for (std::size_t r = 0; r < runs.size(); ++r) order[r] = r;
    // The run's own place breaks ties, so equal keys keep the order given: std::sort over the
    // full key rather than std::stable_sort, whose temporary buffer libstdc++ 12 takes with a
    // function clang 19 reports as deprecated.
    std::sort(order.begin() + static_cast<std::ptrdiff_t>(first), order.end(),
              [&](std::size_t a, std::size_t b) {
                  return std::tie(place[a], runs[a].started_at, a) <
                         std::tie(place[b], runs[b].started_at, b);
              });
    std::vector<RunResults> ordered;
    ordered.reserve(runs.size());
    for (const std::size_t r : order) ordered.push_back(std::move(runs[r]));
    runs = std::move(ordered);
}

PageLayout page_layout(const std::vector<RunResults>& runs, bool first_is_baseline) {
    PageLayout layout{columns_of(runs, first_is_baseline), {}};
    for (MatrixRow& matrix_row : result_matrix(runs).rows) {
        PageRow row;
        static_cast<MatrixRow&>(row) = std::move(matrix_row);
        row.changes.assign(layout.columns.size(), Change::unjudged);
        row.flaky_across.assign(layout.columns.size(), false);
        for (std::size_t c = 0; c < layout.columns.size(); ++c) {
            const TestRecord* cell = row.cells[layout.columns[c].shown()];
            row.failed = row.failed || (cell != nullptr && fails_run(cell->status));
            row.passes += verdict_in(cell) == Verdict::pass ? 1 : 0;
            row.held += cell != nullptr ? 1 : 0;
            row.flaky_across[c] = flips(runs, layout.columns[c], row);
            if (!first_is_baseline || c == 0) continue;
            row.changes[c] = change_between(verdict_in(row.cells[0]), verdict_in(cell));
            row.changed = row.changed || row.changes[c] == Change::newly_failing ||
                          row.changes[c] == Change::fixed;
        }
        layout.rows.push_back(std::move(row));
    }
    return layout;
}

}  // namespace report
