// Every report tells what happened, and the three say the same: each row runs the demo suite
// once for the console and once for JSON and JUnit, reads the three into the same terms and
// checks that they agree with each other, with the row, and with the exit status.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/runner/demo_run.h"
#include "tests/support/file_text.h"
#include "tests/support/three_reports.h"

namespace {

using support::Verdict;

/// One run of the demo's report table (DEMO_REGISTRY=truth), run twice.
struct TruthRow {
    const char* name;
    /// The arguments; "LIST" stands for a list file in the run's state folder.
    std::vector<std::string> args;
    std::vector<std::string> selected;
    std::map<std::string, Verdict> verdicts;
    int exit_code;
    /// Texts each test's output must show (in every report that shows its output).
    std::vector<std::pair<std::string, std::string>> output_has{};
    /// Texts standard error must hold, in both runs.
    std::vector<std::string> err_has{};
    process::EnvChanges env{};
    /// What the list file holds before the run; none: there is none.
    std::optional<std::string> list_before{};
    /// What it must hold after the run; none: it must be as it was.
    std::optional<std::string> list_after{};
    /// A text only the console report has (a notice of the run, not of a test).
    std::string console_has{};
    /// A state file the test records when the run is to be interrupted; none: no interrupt.
    const char* interrupt_at = nullptr;
};

// Names the row in gtest's messages instead of dumping its bytes.
[[maybe_unused]] void PrintTo(const TruthRow& row, std::ostream* out) {
    *out << row.name;
}

const std::vector<TruthRow> kRows = {
    {"flaky_pass_keeps_its_failed_try",
     {"--retries", "1", "--show-output", "flaky_once"},
     {"flaky_once"},
     {{"flaky_once", Verdict::flaky}},
     0,
     {{"flaky_once", "first try output\n"}}},
    {"expected_failure_shows_its_output_and_is_no_ignored_test",
     {"--expected-failures", "LIST", "--show-output", "alpha_fails", "passes_with_warning"},
     {"alpha_fails", "passes_with_warning"},
     {{"alpha_fails", Verdict::expected_failure}, {"passes_with_warning", Verdict::passed}},
     0,
     {{"alpha_fails", "alpha output\n"}},
     {},
     {},
     "alpha_fails\n"},
    {"an_error_is_never_an_expected_failure",
     {"--expected-failures", "LIST", "error_fails"},
     {"error_fails"},
     {{"error_fails", Verdict::error}},
     101,
     {{"error_fails",
       "listed as an expected failure, but it failed with an error, not a verdict: the "
       "subject never started"}},
     {},
     {},
     "error_fails\n"},
    {"no_list_is_written_from_a_run_with_an_error",
     {"--write-expected-failures", "LIST", "alpha_fails", "error_fails"},
     {"alpha_fails", "error_fails"},
     {{"alpha_fails", Verdict::failed}, {"error_fails", Verdict::error}},
     101,
     {},
     {"error: not writing ",
      ": 1 test failed with an error, not a verdict, so this run cannot tell which tests fail "
      "(error_fails)"},
     {},
     "# known\nflaky_once\n"},
    {"the_list_keeps_the_lines_of_tests_that_did_not_run",
     {"--write-expected-failures", "LIST", "alpha_fails", "passes_with_warning"},
     {"alpha_fails", "passes_with_warning"},
     {{"alpha_fails", Verdict::failed}, {"passes_with_warning", Verdict::passed}},
     101,
     {},
     {},
     {},
     "# known failures\npasses_with_warning  # was broken\nhang_in_a_step\n",
     "# known failures\nalpha_fails\nhang_in_a_step\n"},
    {"every_selected_test_is_in_every_report_after_fail_fast",
     {"--fail-fast", "--test-threads", "1", "alpha_fails", "flaky_once", "passes_with_warning"},
     {"alpha_fails", "flaky_once", "passes_with_warning"},
     {{"alpha_fails", Verdict::failed},
      {"flaky_once", Verdict::not_run},
      {"passes_with_warning", Verdict::not_run}},
     101},
    {"no_tests_with_no_tests_fail_is_a_failed_run",
     {"--no-tests", "fail", "no_such_test"},
     {},
     {},
     4,
     {},
     {"error: no tests to run"}},
    {"a_timeout_keeps_what_the_test_got_to",
     {"--timeout", "1", "hang_in_a_step"},
     {"hang_in_a_step"},
     {{"hang_in_a_step", Verdict::failed}},
     101,
     {{"hang_in_a_step",
       "before the hang\nstill in the step\nthread 'hang_in_a_step' failed at "}}},
    {"an_interrupt_shows_the_running_test_as_far_as_it_got",
     {"hold_in_a_step"},
     {"hold_in_a_step"},
     {{"hold_in_a_step", Verdict::interrupted}},
     130,
     {{"hold_in_a_step", "holding on\nstill holding\n"}},
     {},
     {},
     std::nullopt,
     std::nullopt,
     "",
     "hold_in_a_step.started"},
    {"warnings_of_a_test_and_of_the_run_change_no_verdict",
     {"--demo-problem", "something was left", "passes_with_warning"},
     {"passes_with_warning"},
     {{"passes_with_warning", Verdict::passed}},
     0},
    {"a_slow_test_after_1_second",
     {"--test-threads", "2", "--slow-timeout", "1", "sleeps_three_seconds"},
     {"sleeps_three_seconds"},
     {{"sleeps_three_seconds", Verdict::passed}},
     0,
     {},
     {},
     {},
     std::nullopt,
     std::nullopt,
     "test sleeps_three_seconds has been running for over 1 second\n"},
    {"a_shard_chosen_by_the_environment_is_named",
     {"alpha_fails", "flaky_once", "passes_with_warning"},
     {"flaky_once"},
     {{"flaky_once", Verdict::failed}},
     101,
     {},
     {"note: running shard 2 of 2 of the selected tests, as GTEST_TOTAL_SHARDS=2 and "
      "GTEST_SHARD_INDEX=1 ask\n"},
     {{"GTEST_TOTAL_SHARDS", "2"}, {"GTEST_SHARD_INDEX", "1"}}},
};

/// What one run of a row gave.
struct Ran {
    demo::DemoRun run;
    std::string junit;
    std::optional<std::string> list;
};

Ran run_row(const TruthRow& row, bool as_json) {
    const demo::StateDir state;
    const std::string list = state.path() + "/expected failures.txt";
    if (row.list_before) std::ofstream(list) << *row.list_before;
    std::vector<std::string> args;
    for (const std::string& arg : row.args) args.push_back(arg == "LIST" ? list : arg);
    if (as_json)
        args.insert(args.end(), {"--format", "json", "--junit", state.path() + "/junit.xml"});
    process::EnvChanges env{{"DEMO_REGISTRY", "truth"}};
    env.insert(env.end(), row.env.begin(), row.env.end());
    Ran ran;
    ran.run = row.interrupt_at ? demo::run_demo_interrupted(state, args, env, row.interrupt_at)
                               : demo::run_demo_in(state, args, env);
    ran.junit = support::read_file(state.path() + "/junit.xml");
    if (std::filesystem::exists(list)) ran.list = support::read_file(list);
    return ran;
}

class ReportTruth : public testing::TestWithParam<TruthRow> {};

TEST_P(ReportTruth, TheThreeReportsSayWhatHappened) {
    const TruthRow& row = GetParam();
    const Ran console_run = run_row(row, false);
    const Ran json_run = run_row(row, true);
    const std::string shown = console_run.run.out + console_run.run.err + json_run.run.out +
                              json_run.run.err + json_run.junit;
    for (const Ran* ran : {&console_run, &json_run}) {
        EXPECT_EQ(ran->run.exit_code, row.exit_code) << shown;
        for (const std::string& text : row.err_has) {
            EXPECT_NE(ran->run.err.find(text), std::string::npos) << text << "\n" << shown;
        }
        EXPECT_EQ(ran->list, row.list_after ? row.list_after : row.list_before) << shown;
    }
    if (!row.console_has.empty()) {
        EXPECT_NE(console_run.run.out.find(row.console_has), std::string::npos) << shown;
    }
    // A run that stops before its tests writes no report at all.
    if (row.exit_code == 101 && row.selected.empty()) {
        EXPECT_EQ(console_run.run.out + json_run.run.out, "");
        return;
    }
    const support::RunSeen console = support::read_console(console_run.run.out, row.selected);
    const support::RunSeen json_seen = support::read_json(json_run.run.out, row.selected);
    const support::RunSeen junit = support::read_junit(json_run.junit);
    EXPECT_EQ(support::disagreements(console, json_seen, junit), std::vector<std::string>{})
        << shown;
    for (const auto& [name, verdict] : row.verdicts) {
        EXPECT_EQ(support::name_of(json_seen.tests.at(name).verdict), support::name_of(verdict))
            << name << "\n"
            << shown;
    }
    EXPECT_EQ(console.tests.size(), row.selected.size()) << shown;
    for (const auto& [name, text] : row.output_has) {
        const support::TestSeen& test = json_seen.tests.at(name);
        std::string all = test.output;
        for (const std::string& failed : test.failed_tries) all += failed;
        EXPECT_NE(all.find(text), std::string::npos) << name << ": " << text << "\n" << shown;
    }
    EXPECT_EQ(console.passed, row.exit_code == 0) << shown;
}

INSTANTIATE_TEST_SUITE_P(Rows, ReportTruth, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<TruthRow>& row) {
                             return std::string(row.param.name);
                         });

// The warnings of a test and of the run are in every report: the console's "warnings:", the
// JSON events, JUnit's system-err.
TEST(ReportTruth, WarningsAreNamedInEveryReport) {
    const TruthRow& row = *std::find_if(kRows.begin(), kRows.end(), [](const TruthRow& r) {
        return std::string(r.name) == "warnings_of_a_test_and_of_the_run_change_no_verdict";
    });
    const Ran console_run = run_row(row, false);
    const Ran json_run = run_row(row, true);
    const support::RunSeen console =
        support::read_console(console_run.run.out, {"passes_with_warning"});
    const support::RunSeen junit = support::read_junit(json_run.junit);
    EXPECT_EQ(console.tests.at("passes_with_warning").warnings,
              std::vector<std::string>{"something to know"});
    EXPECT_EQ(console.warnings, std::vector<std::string>{"something was left"});
    EXPECT_EQ(junit.warnings, std::vector<std::string>{"something was left"});
}

// Every name in an expected-failures list that is no test is named, each on its own line,
// before anything runs.
TEST(ReportTruth, EveryUnknownNameInAListIsReported) {
    const demo::StateDir state;
    const std::string list = state.path() + "/list.txt";
    std::ofstream(list) << "alpha_fails\nno_such_test\n# a comment\nnor_this_one  # gone\n";
    const demo::DemoRun run =
        demo::run_demo_in(state, {"--expected-failures", list}, {{"DEMO_REGISTRY", "truth"}});
    EXPECT_EQ(run.exit_code, 101);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "error: cannot use " + list +
                           ": line 2: 'no_such_test' is not a test of this program\n"
                           "error: cannot use " +
                           list + ": line 4: 'nor_this_one' is not a test of this program\n");
}

// A list that cannot be written stops the run before any test runs, as a JUnit path does.
TEST(ReportTruth, AnUnwritableListStopsTheRunBeforeItStarts) {
    const demo::StateDir state;
    const demo::DemoRun run = demo::run_demo_in(
        state,
        {"--write-expected-failures", state.path() + "/no such folder/list.txt", "alpha_fails"},
        {{"DEMO_REGISTRY", "truth"}});
    EXPECT_EQ(run.exit_code, 101);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "error: cannot write " + state.path() +
                           "/no such folder/list.txt: No such file or directory (os error 2)\n");
}

}  // namespace
