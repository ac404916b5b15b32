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
    return 4;
}

}  // namespace

bool worse_than(TestOutcome a, TestOutcome b) {
    return severity(a) > severity(b);
}

void RunTally::record(const TestResult& result) {
    const auto [entry, added] =
        by_name_.try_emplace(result.test->name, Entry{result.outcome, result.flaky()});
    if (added) return;
    Entry& known = entry->second;
    known.flaky = known.flaky || result.flaky();
    if (worse_than(result.outcome, known.outcome)) known.outcome = result.outcome;
}

RunTotals RunTally::totals() const {
    RunTotals totals;
    for (const auto& [name, entry] : by_name_) {
        totals.count(entry.outcome, entry.flaky && entry.outcome == TestOutcome::passed);
    }
    return totals;
}

std::vector<std::string> RunTally::failed_names() const {
    std::vector<std::string> names;
    for (const auto& [name, entry] : by_name_) {
        if (entry.outcome == TestOutcome::failed ||
            entry.outcome == TestOutcome::failed_as_expected) {
            names.emplace_back(name);
        }
    }
    return names;
}

}  // namespace runner
