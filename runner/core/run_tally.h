#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "runner/core/test_result.h"

namespace runner {

/// True when `a` weighs more than `b` in a test's outcome over several rounds: failed, then
/// passed unexpectedly, failed as expected, passed, ignored.
bool worse_than(TestOutcome a, TestOutcome b);

/// The outcome of each test over every round of a run: a test counts once, by its worst
/// round (see worse_than).
class RunTally {
  public:
    void record(const TestResult& result);

    RunTotals totals() const;
    /// How many different tests have a result.
    std::size_t tests_seen() const { return by_name_.size(); }
    /// The names of the tests that ran (were not ignored) in some round.
    std::set<std::string_view> ran_names() const;
    /// The names of the tests that failed in some round (as expected or not).
    std::set<std::string_view> failed_names() const;
    /// The names of the tests whose worst round failed with an error, not a verdict.
    std::set<std::string_view> error_names() const;

  private:
    struct Entry {
        TestOutcome outcome;
        bool flaky;
        bool error;
    };
    std::map<std::string_view, Entry> by_name_;
};

}  // namespace runner
