#include "runner/core/scheduler.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "process/job.h"
#include "process/thread_name.h"
#include "runner/core/test_attempt.h"

namespace runner {
namespace {

using Clock = std::chrono::steady_clock;

double seconds_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

}  // namespace

/// What the scheduler and its workers share: the tests that run, and the results the workers
/// hand back. Shared with the workers, so that a worker abandoned after a timeout can still
/// post into it after the scheduler is gone; read by the interrupt too.
struct WorkerBoard {
    /// A test on its worker thread, as far as others may look at it.
    struct Live {
        const TestCase* test;
        std::shared_ptr<TestLog> log;
        Clock::time_point started;
    };

    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::pair<process::JobId, TestResult>> finished;
    std::map<process::JobId, Live> live;  ///< by job id, so in the order the tests started
    std::size_t busy_workers = 0;
    bool interrupted = false;

    void post(process::JobId job, TestResult result) {
        const std::lock_guard guard(lock);
        finished.emplace_back(job, std::move(result));
        --busy_workers;
        changed.notify_all();
    }
};

namespace {

/// A test on its worker thread, which works for the test's job.
struct RunningTest {
    const TestCase* test;
    process::Job job;
    Clock::time_point started;
    std::thread thread;
    std::shared_ptr<TestLog> log;
    bool slow_reported = false;
};

TestResult failed_by_runner(const TestCase& test, std::string message, double seconds,
                            std::string output_so_far = {}) {
    TestResult result;
    result.test = &test;
    result.outcome = TestOutcome::failed;
    result.failure = failure_at_definition(test, std::move(message));
    result.output = std::move(output_so_far) + failure_text(test.name, *result.failure);
    result.seconds = seconds;
    return result;
}

TestResult ignored_result(const TestCase& test) {
    TestResult result;
    result.test = &test;
    result.outcome = TestOutcome::ignored;
    return result;
}

}  // namespace

Scheduler::Scheduler(SchedulerConfig config, Reporter& reporter)
    : config_(std::move(config)), reporter_(reporter), board_(std::make_shared<WorkerBoard>()) {}

Scheduler::~Scheduler() = default;

bool Scheduler::interrupted() const {
    const std::lock_guard guard(board_->lock);
    return board_->interrupted;
}

bool Scheduler::all_workers_finished() const {
    const std::lock_guard guard(board_->lock);
    return board_->busy_workers == 0;
}

std::vector<InterruptedTest> Scheduler::interrupt() {
    const std::lock_guard guard(board_->lock);
    board_->interrupted = true;
    board_->changed.notify_all();
    const Clock::time_point now = Clock::now();
    std::vector<InterruptedTest> cut_short;
    for (const auto& [job, live] : board_->live) {
        cut_short.push_back(InterruptedTest{live.test, seconds_between(live.started, now),
                                            live.log->output_so_far()});
    }
    return cut_short;
}

void Scheduler::run(std::span<const TestCase* const> tests) {
    auto report = [&](TestResult result) {
        if (config_.expected_failures.contains(result.test->name)) {
            apply_expected_failure(result);
        }
        tally_.record(result);
        if (config_.fail_fast && fails_run(result.outcome)) stopped_ = true;
        reporter_.test_finished(result);
    };
    const unsigned threads = config_.threads == 0 ? 1 : config_.threads;
    const bool announce_slow = threads > 1;
    // By job id: unique across rounds, so a worker abandoned in an earlier round cannot be
    // taken for a test of this one.
    std::map<process::JobId, RunningTest> running;
    std::size_t next = 0;
    const auto interrupted = [&] {
        const std::lock_guard guard(board_->lock);
        return board_->interrupted;
    };
    // The interrupt ends the process; its workers are left to it.
    const auto leave_running = [&] {
        for (auto& [job, entry] : running) entry.thread.detach();
    };

    auto start = [&](std::size_t slot) {
        const TestCase& test = *tests[slot];
        const process::Job job;
        // A test known to fail would only fail again.
        const unsigned tries =
            config_.expected_failures.contains(test.name) ? 1 : 1 + config_.retries;
        auto log = std::make_shared<TestLog>(config_.capture);
        const Clock::time_point started = Clock::now();
        {
            const std::lock_guard guard(board_->lock);
            ++board_->busy_workers;
            board_->live.emplace(job.id(), WorkerBoard::Live{&test, log, started});
        }
        try {
            std::thread worker([board = board_, &test, job, tries, log] {
                process::name_this_thread(test.name);
                TestResult result;
                {
                    const process::Job::Membership member = job.join();
                    result = run_with_retries(test, *log, tries);
                }
                board->post(job.id(), std::move(result));
            });
            running.emplace(job.id(), RunningTest{&test, job, started, std::move(worker), log});
        } catch (const std::system_error& error) {
            {
                const std::lock_guard guard(board_->lock);
                --board_->busy_workers;
                board_->live.erase(job.id());
            }
            report(failed_by_runner(
                test, std::string("cannot start a worker thread: ") + error.what(), 0));
        }
    };

    auto next_deadline = [&]() {
        std::optional<Clock::time_point> deadline;
        auto consider = [&](Clock::time_point when) {
            if (!deadline || when < *deadline) deadline = when;
        };
        for (const auto& [job, entry] : running) {
            if (announce_slow && !entry.slow_reported) {
                consider(entry.started +
                         std::chrono::duration_cast<Clock::duration>(config_.slow_after));
            }
            if (config_.timeout) {
                consider(entry.started +
                         std::chrono::duration_cast<Clock::duration>(*config_.timeout));
            }
        }
        return deadline;
    };

    while ((next < tests.size() && !stopped_ && !interrupted()) || !running.empty()) {
        while (next < tests.size() && !stopped_ && running.size() < threads && !interrupted()) {
            const std::size_t slot = next++;
            reporter_.test_started(*tests[slot]);
            if (tests[slot]->ignored) {
                report(ignored_result(*tests[slot]));
            } else {
                start(slot);
            }
        }
        if (running.empty()) continue;

        std::vector<std::pair<process::JobId, TestResult>> finished;
        {
            std::unique_lock guard(board_->lock);
            const auto posted = [&] { return !board_->finished.empty() || board_->interrupted; };
            if (const std::optional<Clock::time_point> deadline = next_deadline()) {
                board_->changed.wait_until(guard, *deadline, posted);
            } else {
                board_->changed.wait(guard, posted);
            }
            // After an interrupt a result tells of the interrupt, not of the test: the
            // interrupt reports the tests that were running, and the process ends.
            if (board_->interrupted) {
                guard.unlock();
                leave_running();
                return;
            }
            finished.swap(board_->finished);
            for (const auto& [job, result] : finished) board_->live.erase(job);
        }
        for (auto& [job, result] : finished) {
            const auto entry = running.find(job);
            if (entry == running.end()) continue;  // timed out and already reported
            entry->second.thread.join();
            running.erase(entry);
            report(std::move(result));
        }

        const Clock::time_point now = Clock::now();
        for (auto entry = running.begin(); entry != running.end();) {
            RunningTest& test = entry->second;
            const double seconds = seconds_between(test.started, now);
            if (config_.timeout && seconds >= config_.timeout->count()) {
                // What the test got to, and the steps it is stuck in, before its processes go.
                std::string so_far;
                {
                    std::unique_lock guard(board_->lock);
                    if (board_->interrupted) {
                        guard.unlock();
                        leave_running();
                        return;
                    }
                    board_->live.erase(entry->first);
                    so_far = test.log->output_so_far();
                }
                // The worker may be stuck anywhere; ending its processes is all we can do, so
                // it is left to finish (or not) on its own while the run goes on. Its copy of
                // the job keeps killing whatever it starts from now on.
                test.job.cancel();
                test.thread.detach();
                report(failed_by_runner(*test.test,
                                        "test " + std::string(test.test->name) +
                                            " timed out after " + config_.timeout_text + " s",
                                        seconds, std::move(so_far)));
                entry = running.erase(entry);
                continue;
            }
            if (announce_slow && !test.slow_reported && now - test.started >= config_.slow_after) {
                test.slow_reported = true;
                reporter_.test_slow(test.test->name, config_.slow_text);
            }
            ++entry;
        }
    }
}

}  // namespace runner
