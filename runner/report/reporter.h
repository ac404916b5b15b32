#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/core/test_result.h"
#include "runner/runner_extension.h"

namespace runner {

/// What names a run in its results, so that runs can be told apart and shards joined: what
/// it is called, where and when it ran, and which part of which selection it took.
struct RunIdentity {
    std::string label;         ///< e.g. "vorl (linux-x86_64)"; empty when the run has none
    std::string platform;      ///< e.g. "linux-x86_64"
    std::string started_at;    ///< UTC, e.g. "2025-03-04T05:06:07Z"
    unsigned shard_index = 1;  ///< this run's part of the selection, 1-based
    unsigned shard_count = 1;
    std::vector<const TestCase*> cut_from;  ///< the selected tests before the shard was taken
    std::vector<std::string> filters;       ///< as given: the name filters, --skip patterns
    std::vector<std::string> skips;
    bool exact = false;
};

/// What is known when the run starts.
struct RunStart {
    std::size_t selected = 0;
    std::vector<const TestCase*> tests;         ///< the selected tests, in registry order
    std::optional<std::uint32_t> shuffle_seed;  ///< set when the tests start in shuffled order
    std::vector<ReportProperty> properties;
    RunIdentity identity{};
};

/// What is known when the run is over. With several rounds each test counts once, by its
/// worst round.
struct RunSummary {
    RunTotals totals;
    std::size_t filtered_out = 0;
    std::size_t not_run = 0;  ///< selected tests that never started (after --fail-fast)
    double seconds = 0;
    /// The verdict on the run: its totals, and what the run asks of an empty selection.
    bool passed = true;
    /// What the run found that changes no verdict (e.g. a folder it could not remove).
    std::vector<std::string> warnings;
};

/// A run cut short by a signal.
struct RunInterruption {
    int signal = 0;
    double seconds = 0;
    std::vector<InterruptedTest> running;  ///< the tests that were running, as far as they got
    std::vector<std::string> warnings;
};

/// Receives the events of a run and formats them. The scheduler and the runner's entry call
/// it from one thread at a time; the events arrive in this order: run_started, then
/// test_started, test_finished and test_slow as they happen (a test starts once per round),
/// then run_finished or run_interrupted.
class Reporter {
  public:
    virtual ~Reporter() = default;
    virtual void run_started(const RunStart& start) = 0;
    virtual void test_started(const TestCase& test) = 0;
    virtual void test_finished(const TestResult& result) = 0;
    /// A test is still running after `seconds` (as the user wrote the threshold); reported
    /// once per test and round.
    virtual void test_slow(std::string_view name, std::string_view seconds) = 0;
    virtual void run_finished(const RunSummary& summary) = 0;
    /// The run was cut short; no event follows.
    virtual void run_interrupted(const RunInterruption& interruption) = 0;
};

}  // namespace runner
