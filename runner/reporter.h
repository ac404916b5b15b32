#pragma once

#include <chrono>
#include <cstddef>
#include <string_view>

#include "runner/test_result.h"

namespace runner {

/// What is known when the run is over.
struct RunSummary {
    RunTotals totals;
    std::size_t filtered_out = 0;
    double seconds = 0;
};

/// Receives the events of a run and formats them. The scheduler and the runner's entry call
/// it from one thread at a time; the events arrive in this order: run_started, then
/// test_finished and test_slow as they happen, then run_finished or run_interrupted.
class Reporter {
  public:
    virtual ~Reporter() = default;
    virtual void run_started(std::size_t selected) = 0;
    virtual void test_finished(const TestResult& result) = 0;
    /// A test has been running for `after` and is still running (reported once per test).
    virtual void test_slow(std::string_view name, std::chrono::seconds after) = 0;
    virtual void run_finished(const RunSummary& summary) = 0;
    /// The run was cut short by `signal` after `seconds`; no event follows.
    virtual void run_interrupted(int signal, double seconds) = 0;
};

}  // namespace runner
