#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "runner/reporter.h"
#include "runner/test_case.h"

namespace runner {

/// How the scheduler runs the tests.
struct SchedulerConfig {
    unsigned threads = 1;
    bool capture = true;
    /// A test running longer fails and is abandoned; none means no limit.
    std::optional<std::chrono::duration<double>> timeout;
    std::string timeout_text;  ///< the limit as the user wrote it, for the failure message
    /// With more than one thread, a test running this long is announced once.
    std::chrono::milliseconds slow_after = std::chrono::seconds(60);
};

struct WorkerBoard;

/// Runs tests on worker threads, each named after its test and working for a token of its
/// own, and tells `reporter` of every finished (or slow) test. Never prints. Tests start in
/// the order given, at most `threads` at a time; with one thread they finish in that order.
class Scheduler {
  public:
    Scheduler(SchedulerConfig config, Reporter& reporter);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    /// Runs every test and returns when each has finished or timed out. Ignored tests are
    /// reported without running.
    RunTotals run(std::span<const TestCase* const> tests);

    /// False while a worker abandoned after a timeout is still running its test.
    bool all_workers_finished() const;

  private:
    SchedulerConfig config_;
    Reporter& reporter_;
    std::shared_ptr<WorkerBoard> board_;
};

}  // namespace runner
