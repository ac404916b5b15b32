#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "report/changes.h"
#include "report/run_results.h"

namespace report {

/// One test of two runs and what became of it.
struct ComparedTest {
    std::string name;
    Change change = Change::unjudged;
    const TestRecord* older = nullptr;  ///< null when the older run does not hold the test
    const TestRecord* newer = nullptr;  ///< null when the newer run does not hold the test
};

/// Two runs side by side: every test either holds, once, with its change.
struct Comparison {
    const RunResults* older = nullptr;
    const RunResults* newer = nullptr;
    /// Every test of the two runs in the order of their matrix (ResultMatrix): the older run's
    /// tests in its order, then those only the newer run holds.
    std::vector<ComparedTest> tests;
    /// How the runs' selections differ (selection_difference), which the user allowed; empty
    /// when they do not. Reports then give the gone tests first: the newer run left them out.
    std::string selection_difference;

    std::size_t count(Change change) const;
    /// The groups in the order reports give them: newly failing, fixed, still failing, still
    /// passing, added, gone (first when the selections differ), then `unjudged`, which reports
    /// leave out when it is empty.
    std::vector<Change> group_order() const;
};

/// Compares `newer` with `older`, which both outlive the result. Throws InputError with
/// selection_difference's line when `newer` does not stand for the tests `older` does (a
/// shard, a different selection), unless `allow_different_selection`.
Comparison compare_runs(const RunResults& older, const RunResults& newer,
                        bool allow_different_selection = false);

/// The counts of the groups in words: "1 newly failing, 0 fixed, ...", with the tests judged
/// in neither run only when there are some.
std::string change_counts(const Comparison& comparison);

/// The comparison as text for a terminal: both runs with their counts as the suite gives them,
/// the changes' counts, then each group that is not
/// empty with its tests (a failing one with the first line of its message).
std::string comparison_text(const Comparison& comparison);

/// The same as Markdown, for a pull request's comment or a CI job's page.
std::string comparison_markdown(const Comparison& comparison);

/// The same as one JSON document (docs/results-format.md).
std::string comparison_json(const Comparison& comparison);

}  // namespace report
