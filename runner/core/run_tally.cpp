/*
 * Folds the results of several rounds into one entry per test name and answers questions about the
 * run from those entries. Only record changes by_name_; totals and the name sets are built afresh
 * from it on each call. The keys, and the names handed out, are views of the test's own name, so
 * the text behind them must outlive both the tally and the returned sets.
 */
#include "runner/core/run_tally.h"

namespace runner {
namespace {

int severity(TestOutcome outcome) {
    switch (outcome) {
        case TestOutcome::ignored:
            return 0;
        case TestOutcome::passed:
            return 1;
        case TestOutcome::failed_as_expected:
            return 2;
        case TestOutcome::passed_unexpectedly:
            return 3;
        case TestOutcome::failed:
            return 4;
    }
    // A value outside the enum weighs as much as a failure.
    return 4;
}

}  // namespace

bool worse_than(TestOutcome a, TestOutcome b) {
    return severity(a) > severity(b);
}

void RunTally::record(const TestResult& result) {
    const bool error = result.failure && !result.failure->error.empty();
    const auto [entry, added] =
        by_name_.try_emplace(result.test->name, Entry{result.outcome, result.flaky(), error});
    // The first result is stored whole; later ones can only set flags or worsen the outcome, so
    // passed, failed, passed ends as failed.
    if (added) return;
    Entry& known = entry->second;
    known.flaky = known.flaky || result.flaky();
    known.error = known.error || error;
    if (worse_than(result.outcome, known.outcome)) known.outcome = result.outcome;
}

RunTotals RunTally::totals() const {
    RunTotals totals;
    for (const auto& [name, entry] : by_name_) {
        // A test flaky in one round and failed in another counts as failed, not as flaky.
        totals.count(entry.outcome, entry.flaky && entry.outcome == TestOutcome::passed);
    }
    return totals;
}

std::set<std::string_view> RunTally::ran_names() const {
    std::set<std::string_view> names;
    for (const auto& [name, entry] : by_name_) {
        if (entry.outcome != TestOutcome::ignored) names.insert(name);
    }
    return names;
}

std::set<std::string_view> RunTally::failed_names() const {
    std::set<std::string_view> names;
    for (const auto& [name, entry] : by_name_) {
        if (entry.outcome == TestOutcome::failed ||
            entry.outcome == TestOutcome::failed_as_expected) {
            names.insert(name);
        }
    }
    return names;
}

std::set<std::string_view> RunTally::error_names() const {
    std::set<std::string_view> names;
    for (const auto& [name, entry] : by_name_) {
        if (entry.error) names.insert(name);
    }
    return names;
}

}  // namespace runner
