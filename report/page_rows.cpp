#include "report/page_rows.h"

#include <map>

namespace report {
namespace {

/// Whether the judged cells of `row` do not all say the same.
bool verdicts_differ(const PageRow& row) {
    bool passed = false;
    bool failed = false;
    for (const TestRecord* cell : row.cells) {
        passed = passed || verdict_in(cell) == Verdict::pass;
        failed = failed || verdict_in(cell) == Verdict::fail;
    }
    return passed && failed;
}

}  // namespace

std::vector<PageRow> page_rows(const std::vector<RunResults>& runs, bool first_is_baseline) {
    std::vector<PageRow> rows;
    std::map<std::string, std::size_t> row_of;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        for (std::size_t i = 0; i < runs[r].tests.size(); ++i) {
            const TestInfo& test = runs[r].tests[i];
            const auto [found, added] = row_of.try_emplace(test.name, rows.size());
            if (added) {
                rows.push_back(PageRow{test.name, test.description,
                                       std::vector<const TestRecord*>(runs.size(), nullptr),
                                       std::vector<Change>(runs.size(), Change::unjudged)});
            }
            PageRow& row = rows[found->second];
            if (row.description.empty()) row.description = test.description;
            row.cells[r] = &runs[r].records[i];
        }
    }
    for (PageRow& row : rows) {
        for (std::size_t r = 0; r < runs.size(); ++r) {
            const Verdict verdict = verdict_in(row.cells[r]);
            row.failed = row.failed || verdict == Verdict::fail;
            row.passes += verdict == Verdict::pass ? 1 : 0;
            row.held += row.cells[r] != nullptr ? 1 : 0;
            if (!first_is_baseline || r == 0) continue;
            row.changes[r] = change_between(verdict_in(row.cells[0]), verdict);
            row.changed = row.changed || row.changes[r] == Change::newly_failing ||
                          row.changes[r] == Change::fixed;
        }
        if (!first_is_baseline) row.changed = verdicts_differ(row);
    }
    return rows;
}

}  // namespace report
