// The scheduler in process: worker threads, their jobs and the slow-test announcement.

#include "runner/core/scheduler.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <array>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "process/job.h"
#include "runner/core/test_output.h"

namespace {

using namespace std::chrono_literals;

/// Keeps the events it receives; lets a test wait for the slow announcement.
class RecordingReporter : public runner::Reporter {
  public:
    void run_started(const runner::RunStart&) override {}
    void test_started(const runner::TestCase&) override {}
    void test_finished(const runner::TestResult& result) override {
        const std::lock_guard guard(lock_);
        finished.emplace_back(result.test->name);
    }
    void test_slow(std::string_view name, std::string_view) override {
        const std::lock_guard guard(lock_);
        slow.emplace_back(name);
        changed_.notify_all();
    }
    void run_finished(const runner::RunSummary&) override {}
    void run_interrupted(const runner::RunInterruption&) override {}

    /// Waits until a slow announcement came, for a minute at most.
    void wait_for_slow() {
        std::unique_lock guard(lock_);
        changed_.wait_for(guard, 60s, [&] { return !slow.empty(); });
    }

    std::vector<std::string> finished;
    std::vector<std::string> slow;

  private:
    std::mutex lock_;
    std::condition_variable changed_;
};

/// What a worker saw of itself.
struct WorkerView {
    std::string thread_name;
    process::JobId job = 0;
};

runner::SchedulerConfig config(unsigned threads, std::chrono::milliseconds slow_after = 60s) {
    runner::SchedulerConfig config;
    config.threads = threads;
    config.slow_after = slow_after;
    return config;
}

std::mutex seen_lock;
std::map<std::string, WorkerView> seen;

void record_worker(const std::string& test_name) {
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    const std::lock_guard guard(seen_lock);
    seen[test_name] = WorkerView{name, process::current_job()};
}

void long_named_test() {
    record_worker("a_rather_long_test_name");
}
void short_named_test() {
    record_worker("short");
}

// Each test runs on a thread named after it (cut to the system's 15 bytes) and works for a
// job of its own.
TEST(Scheduler, WorkersAreNamedAfterTheirTestsAndHaveJobsOfTheirOwn) {
    static const std::array registry{
        runner::integration_test("a_rather_long_test_name", {"x.cpp", 1, 1}, &long_named_test),
        runner::integration_test("short", {"x.cpp", 2, 1}, &short_named_test)};
    const std::array<const runner::TestCase*, 2> tests{&registry[0], &registry[1]};
    RecordingReporter reporter;
    runner::Scheduler scheduler(config(2), reporter);
    scheduler.run(tests);

    EXPECT_EQ(scheduler.tally().totals().passed, 2u);
    const std::lock_guard guard(seen_lock);
    EXPECT_EQ(seen["a_rather_long_test_name"].thread_name, "a_rather_long_t");
    EXPECT_EQ(seen["short"].thread_name, "short");
    EXPECT_NE(seen["short"].job, 0u);
    EXPECT_NE(seen["a_rather_long_test_name"].job, 0u);
    EXPECT_NE(seen["short"].job, seen["a_rather_long_test_name"].job);
    EXPECT_TRUE(scheduler.all_workers_finished());
}

RecordingReporter* slow_reporter = nullptr;

// Stays until the scheduler has announced it, then a while longer, so that a second
// announcement would have had its chance.
void slow_test() {
    slow_reporter->wait_for_slow();
    std::this_thread::sleep_for(50ms);
}

void sleepy_test() {
    std::this_thread::sleep_for(50ms);
}

// With several threads a long test is announced once; with one thread never.
TEST(Scheduler, SlowTestIsAnnouncedOnceOnlyWithSeveralThreads) {
    static const std::array registry{
        runner::integration_test("slow_test", {"x.cpp", 1, 1}, &slow_test),
        runner::integration_test("sleepy_test", {"x.cpp", 2, 1}, &sleepy_test)};
    RecordingReporter several;
    slow_reporter = &several;
    const std::array<const runner::TestCase*, 1> slow{&registry[0]};
    runner::Scheduler(config(2, 5ms), several).run(slow);
    EXPECT_EQ(several.slow, std::vector<std::string>{"slow_test"});
    EXPECT_EQ(several.finished, std::vector<std::string>{"slow_test"});

    RecordingReporter one;
    const std::array<const runner::TestCase*, 1> sleepy{&registry[1]};
    runner::Scheduler(config(1, 1ms), one).run(sleepy);
    EXPECT_TRUE(one.slow.empty());
    EXPECT_EQ(one.finished, std::vector<std::string>{"sleepy_test"});
}

/// Holds a test in the middle of a step until the test that drives it lets it go.
struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    bool entered = false;
    bool open = false;
};
Gate gate;

void test_in_a_step() {
    runner::write_test_output("before the step\n");
    const runner::StepInProgress step([] { return std::string("in the step\n"); });
    std::unique_lock guard(gate.lock);
    gate.entered = true;
    gate.changed.notify_all();
    gate.changed.wait(guard, [] { return gate.open; });
}

// An interrupt reports a running test as far as it got, its unfinished step included, and
// nothing the test does afterwards is reported as its result.
TEST(Scheduler, InterruptShowsRunningTestsAsFarAsTheyGot) {
    static const std::array registry{
        runner::integration_test("test_in_a_step", {"x.cpp", 1, 1}, &test_in_a_step)};
    const std::array<const runner::TestCase*, 1> tests{&registry[0]};
    RecordingReporter reporter;
    runner::Scheduler scheduler(config(1), reporter);
    std::thread running([&] { scheduler.run(tests); });
    {
        std::unique_lock guard(gate.lock);
        ASSERT_TRUE(gate.changed.wait_for(guard, 60s, [] { return gate.entered; }));
    }
    const std::vector<runner::InterruptedTest> cut_short = scheduler.interrupt();
    running.join();
    ASSERT_EQ(cut_short.size(), 1u);
    EXPECT_EQ(cut_short[0].test, &registry[0]);
    EXPECT_EQ(cut_short[0].output, "before the step\nin the step\n");
    {
        const std::lock_guard guard(gate.lock);
        gate.open = true;
        gate.changed.notify_all();
    }
    EXPECT_TRUE(scheduler.interrupted());
    for (int tries = 0; tries < 3000 && !scheduler.all_workers_finished(); ++tries) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(reporter.finished.empty());
}

}  // namespace
