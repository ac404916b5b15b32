// A run ended by a signal at an awkward moment leaves nothing: no sandbox and no process of
// the run, shortly after the run itself has gone, however it went. The one exception is a
// daemon in a session of its own where the build cannot find processes by their HOME (the
// portable POSIX build): it survives, its home does not.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <thread>

#include "tests/lifecycle/suite_run.h"
#include "tests/support/child_outcome.h"
#include "tests/support/holds_within.h"

namespace {

using namespace std::chrono_literals;

/// What the delay of a row counts from.
enum class Moment {
    first_sandbox,  ///< the run's first sandbox appears, before any tool can have run
    first_tool_run  ///< the tool first runs: the row proves that its run reached the tool
};

struct SignalRow {
    const char* name;
    int signal;
    Moment from;
    std::chrono::milliseconds delay;  ///< after `from`
    bool twice;                       ///< more signals right after the first
    const char* behaviour;            ///< VORL_HOSTILE, or empty for the reference behaviour
    const char* filter;               ///< test filter, or empty for the whole suite
    bool daemon_escapes = false;      ///< the tool leaves a daemon only a HOME sweep finds
};

constexpr Moment kSandbox = Moment::first_sandbox;
constexpr Moment kTool = Moment::first_tool_run;

const SignalRow kSignalRows[] = {
    {"sigint_at_first_sandbox", SIGINT, kSandbox, 0ms, false, "", ""},
    {"sigint_early", SIGINT, kTool, 300ms, false, "", ""},
    {"sigterm_at_first_sandbox", SIGTERM, kSandbox, 0ms, false, "", ""},
    {"sigterm_early", SIGTERM, kTool, 300ms, false, "", ""},
    {"second_sigint", SIGINT, kTool, 200ms, true, "", ""},
    {"sigkill_early", SIGKILL, kTool, 300ms, false, "", ""},
    {"sigkill_with_pollers", SIGKILL, kTool, 1000ms, false, "", "poll"},
    {"sigkill_with_daemon_in_own_session", SIGKILL, kTool, 500ms, false, "daemon_own_session",
     "native_list_empty", true},
    {"sigkill_with_daemon_in_group", SIGKILL, kTool, 1000ms, false, "daemon_same_group", ""},
};

void PrintTo(const SignalRow& row, std::ostream* out) {
    *out << row.name;
}

class Signalled : public testing::TestWithParam<SignalRow> {};

// The signal reaches the suite the way it would in practice: SIGINT and SIGTERM to the suite's
// process, SIGKILL to its whole process group (a CI job's time limit).
TEST_P(Signalled, LeavesNothingWithinThreeSeconds) {
    const SignalRow& row = GetParam();
    const support::RunFolder folder;
    process::EnvChanges env;
    if (*row.behaviour != '\0') env.emplace_back("VORL_HOSTILE", row.behaviour);
    std::vector<std::string> args;
    if (*row.filter != '\0') args.emplace_back(row.filter);
    process::Subprocess suite = lifecycle::start_suite(HOSTILE_SUITE, folder, env, args);

    // Waiting for the moment is not a timing check: it only finds the moment.
    ASSERT_TRUE(support::holds_within(60000ms, [&] {
        return !lifecycle::entries_in(folder.tmp()).empty();
    })) << "the suite never made a sandbox";
    if (row.from == Moment::first_tool_run) {
        ASSERT_TRUE(support::holds_within(
            60000ms, [&] { return !lifecycle::read_tool_log(folder).homes.empty(); }))
            << "the suite never ran its tool: " << lifecycle::read_tool_log(folder).text;
    }
    std::this_thread::sleep_for(row.delay);
    const pid_t target = row.signal == SIGKILL ? -suite.pid() : suite.pid();
    ASSERT_EQ(::kill(target, row.signal), 0);
    if (row.twice) {
        // A few more, 1 ms apart: apart enough not to merge into one pending signal, and soon
        // enough that one of them lands while the first is being handled.
        for (int more = 0; more < 3; ++more) {
            std::this_thread::sleep_for(1ms);
            ASSERT_EQ(::kill(target, row.signal), 0);
        }
    }
    const support::ChildOutcome run = support::finish_child(suite);

    EXPECT_EQ(run.code, 128 + row.signal) << run.out << run.err;
    EXPECT_TRUE(support::holds_within(
        3000ms,
        [&] {
            return lifecycle::processes_the_run_must_end(folder, row.daemon_escapes).empty() &&
                   lifecycle::entries_in(folder.tmp()).empty();
        }))
        << testing::PrintToString(support::processes_of_run(folder)) << ' '
        << testing::PrintToString(lifecycle::entries_in(folder.tmp()));
    lifecycle::kill_what_is_left(folder);
    EXPECT_EQ(lifecycle::read_tool_log(folder).problems, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Moments, Signalled, testing::ValuesIn(kSignalRows),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
