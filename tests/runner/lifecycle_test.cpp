// Timeouts and interrupts: the run goes on or ends, and nothing the tests started survives.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "process/exit_status.h"
#include "process/subprocess.h"
#include "suite/fixture/vorl_exe.h"
#include "tests/runner/demo_run.h"
#include "tests/support/file_text.h"
#include "tests/support/holds_within.h"
#include "tests/support/process_scan.h"

namespace {

// A test past the limit fails with a message naming it, its child is ended, and the run goes
// on to the next test without waiting for the stuck worker.
TEST(RunnerTimeout, FailsTheTestEndsItsChildAndGoesOn) {
    const demo::StateDir state;
    const demo::DemoRun run =
        demo::run_demo_in(state, {"--test-threads", "1", "--timeout", "1", "hang_"});
    EXPECT_EQ(demo::masked(run.out),
              "\nrunning 2 tests\ntest hang_with_child ... FAILED\ntest hang_zz_after ... ok\n"
              "\nfailures:\n"
              "\n---- hang_with_child stdout ----\n"
              "thread 'hang_with_child' failed at tests/runner/demo_suite.cpp:L:C:\n"
              "test hang_with_child timed out after 1 s\n"
              "\nfailures:\n    hang_with_child\n"
              "\ntest result: FAILED. 1 passed; 1 failed; 0 ignored; 0 measured; 16 filtered out; "
              "finished in T.TTs\n\n");
    EXPECT_EQ(run.exit_code, 101);
    const pid_t child = support::read_pid(state.path() + "/hang_with_child.pid");
    ASSERT_GT(child, 0);
    EXPECT_TRUE(support::has_ended(child)) << child;
}

struct InterruptCase {
    int signal;
    const char* name;
};

/// A demo run whose one test holds a tracked home and a child, once it holds them.
struct HeldRun {
    process::Subprocess suite;
    int child;
    std::string home;
};

HeldRun start_holding(const demo::StateDir& state) {
    auto started = process::Subprocess::spawn(process::SpawnPlan{
        std::string(fixture::VORL_EXE), {"hold_home_and_child"}, demo::demo_env(state), false});
    if (!started.ok()) throw std::runtime_error(started.error().description);
    // Waits (boundedly) until the test holds its home and child; this is not a timing check.
    std::string info;
    if (!support::holds_within(std::chrono::seconds(60),
                               [&] { return !(info = state.read("hold.info")).empty(); })) {
        throw std::runtime_error("the demo never started its test");
    }
    const std::size_t newline = info.find('\n');
    return HeldRun{std::move(started.value()), std::stoi(info.substr(0, newline)),
                   info.substr(newline + 1, info.find('\n', newline + 1) - newline - 1)};
}

class RunnerInterrupt : public testing::TestWithParam<InterruptCase> {};

// On SIGINT or SIGTERM the runner ends the tests' children, removes their tracked homes,
// prints what it has and exits with 128 + signal.
TEST_P(RunnerInterrupt, CleansUpAndExitsWithTheSignalStatus) {
    const demo::StateDir state;
    HeldRun held = start_holding(state);
    ASSERT_TRUE(std::filesystem::exists(held.home)) << held.home;

    ASSERT_EQ(::kill(held.suite.pid(), GetParam().signal), 0);
    auto out = held.suite.stdout_pipe().read_all();
    auto ended = held.suite.wait();
    ASSERT_TRUE(ended.ok());
    const process::ExitStatus expected{process::ExitStatus::Kind::exited, 128 + GetParam().signal};
    EXPECT_EQ(ended.value().to_string(), expected.to_string());
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(demo::masked(out.value()),
              std::string("\nrunning 1 test\n\ninterrupted:\n    hold_home_and_child\n"
                          "\ntest run interrupted by ") +
                  GetParam().name +
                  " after T.TTs: 0 passed; 0 failed; 0 ignored; 1 not "
                  "finished\n");
    EXPECT_FALSE(std::filesystem::exists(held.home)) << held.home;
    EXPECT_TRUE(support::has_ended(held.child)) << held.child;
}

// A second SIGINT cuts the runner's own clean-up short: the watchdog still ends the child and
// removes the home, within 3 s.
TEST(RunnerInterrupt, SecondSigintStillLeavesNothing) {
    const demo::StateDir state;
    HeldRun held = start_holding(state);
    ASSERT_EQ(::kill(held.suite.pid(), SIGINT), 0);
    // A few more, 1 ms apart: apart enough not to merge into one pending signal, and soon enough
    // that one of them lands while the first is being handled.
    for (int more = 0; more < 3; ++more) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(::kill(held.suite.pid(), SIGINT), 0);
    }
    static_cast<void>(held.suite.stdout_pipe().read_all());
    auto ended = held.suite.wait();
    ASSERT_TRUE(ended.ok());
    EXPECT_EQ(ended.value().to_string(),
              (process::ExitStatus{process::ExitStatus::Kind::exited, 130}).to_string());
    support::holds_within(std::chrono::seconds(3), [&] {
        return !std::filesystem::exists(held.home) && support::has_ended(held.child);
    });
    EXPECT_FALSE(std::filesystem::exists(held.home)) << held.home;
    EXPECT_TRUE(support::has_ended(held.child)) << held.child;
}

INSTANTIATE_TEST_SUITE_P(Signals, RunnerInterrupt,
                         testing::Values(InterruptCase{SIGINT, "SIGINT"},
                                         InterruptCase{SIGTERM, "SIGTERM"}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
