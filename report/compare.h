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
    /// The newer run's tests in its order, then those only the older run holds.
    std::vector<ComparedTest> tests;

    std::size_t count(Change change) const;
};

/// Compares `newer` with `older`, which both outlive the result.
Comparison compare_runs(const RunResults& older, const RunResults& newer);

/// The groups in the order reports give them; `unjudged` last, which reports leave out when
/// it is empty.
inline constexpr Change report_order[] = {
    Change::newly_failing, Change::fixed, Change::still_failing, Change::still_passing,
    Change::added,         Change::gone,  Change::unjudged};

/// The counts of the groups in words: "1 newly failing, 0 fixed, ...", with the tests judged
/// in neither run only when there are some.
std::string change_counts(const Comparison& comparison);

/// The comparison as text for a terminal: both runs, the counts, then each group that is not
/// empty with its tests (a failing one with the first line of its message).
std::string comparison_text(const Comparison& comparison);

/// The same as Markdown, for a pull request's comment or a CI job's page.
std::string comparison_markdown(const Comparison& comparison);

/// The same as one JSON document (docs/results-format.md).
std::string comparison_json(const Comparison& comparison);

}  // namespace report
