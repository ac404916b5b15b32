#pragma once

#include <map>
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
    /// The names of the tests that failed in some round (as expected or not), sorted.
    std::vector<std::string> failed_names() const;

  private:
    struct Entry {
        TestOutcome outcome;
        bool flaky;
    };
    std::map<std::string_view, Entry> by_name_;
};

}  // namespace runner
