// The suite run against tools that are hostile to the machine it runs on: whatever they leave,
// when the run is over no sandbox and no process of it is left, and nothing outside the
// sandboxes was touched. Every row runs the suite as an unprivileged user, since root ignores
// the modes some rows rely on, and every row proves that its run reached the tool.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/lifecycle/suite_run.h"
#include "tests/support/child_outcome.h"
#include "tests/support/holds_within.h"
#include "tests/support/unprivileged.h"

namespace {

using namespace std::chrono_literals;

struct Row {
    const char* behaviour;        ///< VORL_HOSTILE
    std::set<int> codes;          ///< exit codes the run may end with
    bool daemon_escapes = false;  ///< leaves a daemon that only a HOME sweep finds
};

// 0 where every test must pass in spite of the tool (a daemon that keeps the output open
// included: the run is judged on what was read within the grace); 101 where the tool breaks
// the tests themselves (a locked home, a poll that starts too late). The racing writer may or
// may not beat the removal of a home, which is only a warning either way; the tests still pass.
// A daemon in a session of its own outlives a build that cannot find processes by their HOME
// (the portable POSIX build); its home goes all the same.
const Row kRows[] = {
    {"", {0}},
    {"locked_folder", {0}},
    {"locked_home", {101}},
    {"racing_writer", {0}},
    {"late_poller", {101}},
    {"daemon_own_session", {0}, true},
    {"daemon_same_group", {0}},
    {"outside_link", {0}},
};

/// How many tests the suite has; each runs the tool in a sandbox home of its own.
constexpr std::size_t kSuiteTests = 22;

void PrintTo(const Row& row, std::ostream* out) {
    *out << row.behaviour;
}

class HostileTool : public testing::TestWithParam<Row> {};

// Runs the whole suite against one behaviour, then looks for anything the run left.
TEST_P(HostileTool, LeavesNothingAndTouchesNothingOutside) {
    const support::RunFolder folder(support::kUnprivileged);
    const std::string outside_before = lifecycle::describe_tree(folder.outside());
    process::EnvChanges env;
    if (*GetParam().behaviour != '\0') env.emplace_back("VORL_HOSTILE", GetParam().behaviour);
    process::Subprocess suite = lifecycle::start_hostile_suite_unprivileged(folder, env);
    const support::ChildOutcome run = support::finish_child(suite);

    EXPECT_TRUE(GetParam().codes.contains(run.code)) << "exit code " << run.code << "\n"
                                                     << run.out << run.err;
    EXPECT_EQ(run.out.find("test result:") != std::string::npos, true) << run.out << run.err;
    // A run whose tool never started fails every test, which some rows expect: only the tool's
    // log shows that every test reached it, and that nothing kept it from its work.
    const lifecycle::ToolLog log = lifecycle::read_tool_log(folder);
    EXPECT_EQ(log.homes.size(), kSuiteTests) << log.text << run.out;
    EXPECT_EQ(log.problems, std::vector<std::string>{});
    // The run's own processes end with it; the watchdog leaves on the run's goodbye.
    EXPECT_TRUE(support::holds_within(2000ms, [&] {
        return lifecycle::processes_the_run_must_end(folder, GetParam().daemon_escapes).empty();
    })) << testing::PrintToString(support::processes_of_run(folder));
    lifecycle::kill_what_is_left(folder);
    EXPECT_EQ(lifecycle::entries_in(folder.tmp()), std::vector<std::string>{}) << run.out;
    EXPECT_EQ(lifecycle::describe_tree(folder.outside()), outside_before);
}

INSTANTIATE_TEST_SUITE_P(Behaviours, HostileTool, testing::ValuesIn(kRows),
                         [](const auto& param_info) {
                             return *param_info.param.behaviour == '\0'
                                        ? std::string("reference")
                                        : std::string(param_info.param.behaviour);
                         });

}  // namespace
