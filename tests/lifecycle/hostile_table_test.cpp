// The suite run against tools that are hostile to the machine it runs on: whatever they leave,
// when the run is over no sandbox and no process of it is left, and nothing outside the
// sandboxes was touched. Every row runs the suite as an unprivileged user, since root ignores
// the modes some rows rely on.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/lifecycle/suite_run.h"

namespace {

using namespace std::chrono_literals;

struct Row {
    const char* behaviour;  ///< VORL_HOSTILE
    std::set<int> codes;    ///< exit codes the run may end with
};

// 0 where every test must pass in spite of the tool (a daemon that keeps the output open
// included: the run is judged on what was read within the grace); 101 where the tool breaks
// the tests themselves (a locked home, a poll that starts too late). The racing writer may or
// may not beat the removal of a home, which is only a warning either way; the tests still pass.
const Row kRows[] = {
    {"", {0}},
    {"locked_folder", {0}},
    {"locked_home", {101}},
    {"racing_writer", {0}},
    {"late_poller", {101}},
    {"daemon_own_session", {0}},
    {"daemon_same_group", {0}},
    {"outside_link", {0}},
};

void PrintTo(const Row& row, std::ostream* out) {
    *out << row.behaviour;
}

class HostileTool : public testing::TestWithParam<Row> {};

// Runs the whole suite against one behaviour, then looks for anything the run left.
TEST_P(HostileTool, LeavesNothingAndTouchesNothingOutside) {
    const lifecycle::RunFolder folder(lifecycle::kUnprivileged);
    const std::string outside_before = lifecycle::describe_tree(folder.outside());
    process::EnvChanges env;
    if (*GetParam().behaviour != '\0') env.emplace_back("VORL_HOSTILE", GetParam().behaviour);
    process::Subprocess suite = lifecycle::start_suite(HOSTILE_SUITE, folder, env, true);
    const lifecycle::Finished run = lifecycle::finish(suite);

    EXPECT_TRUE(GetParam().codes.count(run.code) != 0) << "exit code " << run.code << "\n"
                                                       << run.out << run.err;
    EXPECT_EQ(run.out.find("test result:") != std::string::npos, true) << run.out << run.err;
    // The run's own processes end with it; the watchdog leaves on the run's goodbye.
    EXPECT_TRUE(lifecycle::holds_within(2000ms, [&] {
        return lifecycle::processes_of_run(folder).empty();
    })) << testing::PrintToString(lifecycle::processes_of_run(folder));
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
