#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runner/core/expected_failures.h"
#include "runner/core/run_tally.h"
#include "runner/core/test_case.h"
#include "runner/report/reporter.h"

namespace runner {

/// How the scheduler runs the tests.
struct SchedulerConfig {
    unsigned threads = 1;
    bool capture = true;
    /// A test running longer fails and is abandoned; none means no limit.
    std::optional<std::chrono::duration<double>> timeout;
    std::string timeout_text;  ///< the limit as the user wrote it, for the failure message
    /// With more than one thread, a test running this long is announced once.
    std::chrono::duration<double> slow_after = std::chrono::seconds(60);
    std::string slow_text = "60";  ///< the threshold as the user wrote it, for the notice
    unsigned retries = 0;          ///< further tries of a failed test
    bool fail_fast = false;        ///< start no test after one failed the run
    /// Tests known to fail: not retried, and judged by apply_expected_failure.
    ExpectedFailures expected_failures;
};

struct WorkerBoard;

/// Runs tests on worker threads, each named after its test and working for a process::Job of
/// its own (a test that times out has its job cancelled, and its result is its output so far,
/// unfinished steps included, and the timeout), and tells `reporter` of every started,
/// finished (or slow) test. Never prints. Tests start in the order given, at most `threads` at a
/// time; with one thread they finish in that order. Keeps a tally over every round it runs.
class Scheduler {
  public:
    Scheduler(SchedulerConfig config, Reporter& reporter);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    /// Runs one round: every test, and returns when each has finished or timed out. Ignored
    /// tests are reported without running. After a failure with fail_fast, starts no more
    /// tests, in this round or later ones.
    void run(std::span<const TestCase* const> tests);

    /// True once fail_fast stopped the run.
    bool stopped() const { return stopped_; }

    /// The outcomes of every round so far.
    const RunTally& tally() const { return tally_; }

    /// False while a worker abandoned after a timeout is still running its test.
    bool all_workers_finished() const;

    /// Safe from any thread, once the run is interrupted: from now on no test starts and no
    /// result is reported (what ends a test now is the interrupt, not the test). Returns the
    /// tests that were running, each as far as it got, in the order they started.
    std::vector<InterruptedTest> interrupt();
    /// True once interrupt was called; run then returns without waiting for its tests.
    bool interrupted() const;

  private:
    SchedulerConfig config_;
    Reporter& reporter_;
    std::shared_ptr<WorkerBoard> board_;
    RunTally tally_;
    bool stopped_ = false;
};

}  // namespace runner
