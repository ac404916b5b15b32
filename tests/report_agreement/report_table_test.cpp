// The suite run against tools whose acts a report must tell truly: each row runs the suite once
// for the console and once for JSON and JUnit, reads the three into the same terms, and checks
// that they agree with each other, with the row and with the exit status, and that each test's
// transcript tells what happened, in the order it happened.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/faults/suite_run.h"
#include "tests/report_agreement/report_acts.h"
#include "tests/support/file_text.h"
#include "tests/support/run_folder.h"
#include "tests/support/three_reports.h"

namespace {

namespace fs = std::filesystem;
using support::Verdict;

/// Where the row's tool comes from.
enum class Tool {
    reporting,      ///< the reporting tool, given with --vorl
    untidy_path,    ///< the reporting tool, given with --vorl as "DIR/./NAME"
    from_variable,  ///< the reporting tool, named by VORL_EXE
    missing,        ///< a path where there is no tool
};

/// One run of the suite, run twice.
struct Row {
    const char* name;
    const char* act;  ///< VORL_REPORT_ACT; empty for the reference behaviour
    std::vector<std::string> tests;
    std::map<std::string, Verdict> verdicts;
    int exit_code;
    /// For a test, texts its transcript shows, in this order.
    std::map<std::string, std::vector<std::string>> transcript{};
    /// Further options; "LIST" stands for a list file in the run's folder.
    std::vector<std::string> options{};
    Tool tool = Tool::reporting;
    std::vector<std::string> err_has{};
    /// What the list file holds before the run; none: there is none.
    std::optional<std::string> list_before{};
    /// A mark the tool leaves when the run is to be interrupted; empty: no interrupt.
    std::string interrupt_at{};
};

// Names the row in gtest's messages instead of dumping its bytes.
[[maybe_unused]] void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

const std::string kMissing =
    "cannot start " MISSING_TOOL ": No such file or directory (os error 2)";

std::string tidy_tool() {
    return fs::path(REPORTING_VORL).lexically_normal().string();
}

const std::vector<Row> kRows = {
    {"a_tool_that_never_started_is_no_expected_failure",
     "",
     {"native_list_empty", "native_poll_and_deliver"},
     {{"native_list_empty", Verdict::error}, {"native_poll_and_deliver", Verdict::error}},
     101,
     {{"native_list_empty", {"  could not start: " + kMissing, "failed to run vorl list: "}},
      {"native_poll_and_deliver", {" poll p2ptest --setup &\n", "  could not start: "}}},
     {"--expected-failures", "LIST"},
     Tool::missing,
     {"warning: the vorl under test (--vorl) cannot be run: "},
     "native_list_empty\nnative_poll_and_deliver\n"},
    {"no_list_is_written_from_a_run_that_never_started_the_tool",
     "",
     {"native_list_empty"},
     {{"native_list_empty", Verdict::error}},
     101,
     {},
     {"--write-expected-failures", "LIST"},
     Tool::missing,
     {"error: not writing "}},
    {"a_timeout_keeps_the_transcript_and_names_the_run_still_going",
     "reply_hangs",
     {"native_reply"},
     {{"native_reply", Verdict::failed}},
     101,
     {{"native_reply",
       {" setup replier\n", " setup target\n", " deliver replier target\n", "still running after ",
        " reply target replier\n", "  stdin: 11 bytes: \"reply body\\n\"",
        "test native_reply timed out after 2 s"}}},
     {"--timeout", "2"}},
    {"an_interrupt_reports_the_running_test_with_its_transcript",
     "list_hangs",
     {"native_list_empty"},
     {{"native_list_empty", Verdict::interrupted}},
     130,
     {{"native_list_empty", {"still running after ", " list\n", "  stdin: none\n"}}},
     {},
     Tool::reporting,
     {},
     std::nullopt,
     "list.running"},
    {"a_poller_that_ends_at_once_is_told_so_before_what_came_after",
     "poll_exits_at_once",
     {"native_poll_and_deliver"},
     {{"native_poll_and_deliver", Verdict::failed}},
     101,
     {{"native_poll_and_deliver",
       {" poll p2ptest --setup &\n", "[1] started at +", "[1] exit code 2 at +",
        "poll: cannot listen here", " deliver p2ptest sender\n", "NO_PERCH:p2ptest"}}}},
    {"the_wake_test_shows_the_pollers_standard_error_on_its_timeline",
     "poll_chatters_on_stderr",
     {"deferred_send_does_not_wake_idle_poll"},
     {{"deferred_send_does_not_wake_idle_poll", Verdict::passed}},
     0,
     {{"deferred_send_does_not_wake_idle_poll",
       {" poll parent --setup &\n", "[1] started at +", " send parent notifier --deferred\n",
        "  started at +", " send parent notifier\n", "[1] exit code 0 at +",
        "  stderr: ", "poll: listening as asked"}}},
     {"--show-output"}},
    {"files_the_test_writes_are_in_the_transcript",
     "resume_lists_worker",
     {"native_session_resume_skip_worker"},
     {{"native_session_resume_skip_worker", Verdict::failed}},
     101,
     {{"native_session_resume_skip_worker",
       {"test made folder ", "test wrote ", "/testbird/info.json at +", "\"state\":\"listener\"",
        "/testbird-w1/info.json at +", "\"state\":\"working\"", " session-resume\n"}}}},
    {"a_flaky_pass_keeps_its_failed_try",
     "list_fails_once",
     {"native_list_empty"},
     {{"native_list_empty", Verdict::flaky}},
     0,
     {{"native_list_empty", {" list\n", "  exit code 1 after "}}},
     {"--retries", "1", "--show-output"}},
    {"an_expected_failure_shows_its_output",
     "list_exits_1",
     {"native_list_empty"},
     {{"native_list_empty", Verdict::expected_failure}},
     0,
     {{"native_list_empty", {" list\n", "  exit code 1 after ", "list empty should exit 0"}}},
     {"--expected-failures", "LIST", "--show-output"},
     Tool::reporting,
     {},
     "native_list_empty\n"},
    {"a_stream_held_after_the_tools_exit_is_judged_after_the_grace",
     "setup_helper_holds_stderr",
     {"native_setup"},
     {{"native_setup", Verdict::passed}},
     0,
     {{"native_setup",
       {" setup testid\n",
        "  note: vorl-reporting exited, but a process it left kept its standard error open for "
        "5 s; judged on what it wrote by then, and read on until the test ends\n",
        "READY:testid"}}},
     {"--show-output"}},
    {"a_tool_named_by_the_environment_is_named_on_standard_error",
     "",
     {"native_list_empty"},
     {{"native_list_empty", Verdict::passed}},
     0,
     {},
     {},
     Tool::from_variable,
     {"note: testing " + std::string(REPORTING_VORL) + ", named by VORL_EXE\n"}},
    {"a_tool_path_is_shown_tidied",
     "",
     {"native_list_empty"},
     {{"native_list_empty", Verdict::passed}},
     0,
     {},
     {},
     Tool::untidy_path,
     {"note: testing " + tidy_tool() + ", named by --vorl\n"}},
};

/// The tool's path as the row gives it.
std::string tool_path(Tool tool) {
    switch (tool) {
        case Tool::reporting:
        case Tool::from_variable:
            return REPORTING_VORL;
        case Tool::untidy_path: {
            const fs::path reporting(REPORTING_VORL);
            return (reporting.parent_path() / "." / reporting.filename()).string();
        }
        case Tool::missing:
            return MISSING_TOOL;
    }
    return REPORTING_VORL;
}

/// What one run of a row gave.
struct Ran {
    faults::SuiteOutcome outcome;
    std::optional<std::string> list;
};

Ran run_row(const Row& row, bool json) {
    const support::RunFolder folder;
    const fs::path list = folder.path() / "expected failures.txt";
    if (row.list_before) std::ofstream(list) << *row.list_before;
    faults::SuitePlan plan{row.tool == Tool::from_variable ? "" : tool_path(row.tool),
                           row.tests,
                           {{"VORL_REPORT_ACT", row.act},
                            {"VORL_REPORT_DIR", folder.path().string()},
                            {"VORL_EXE", std::nullopt}}};
    if (row.tool == Tool::from_variable) plan.env.emplace_back("VORL_EXE", REPORTING_VORL);
    for (const std::string& option : row.options) {
        plan.options.push_back(option == "LIST" ? list.string() : option);
    }
    if (json) plan.options.insert(plan.options.end(), {"--format", "json"});
    if (!row.interrupt_at.empty()) plan.interrupt_at = folder.path() / row.interrupt_at;
    Ran ran{faults::run_suite(plan, folder), std::nullopt};
    if (fs::exists(list)) ran.list = support::read_file(list);
    return ran;
}

/// What differs between two runs of a row: the names of their folders and sandbox homes, the
/// times, and the poll marks a test's tools leave.
std::string between_runs(const std::string& text) {
    static const std::regex folder(R"(/vorl run [A-Za-z0-9]{6}/)");
    static const std::regex home(R"(\.tmp[A-Za-z0-9]{6})");
    static const std::regex seconds(R"(\d+\.\d{3} s)");
    return std::regex_replace(
        std::regex_replace(std::regex_replace(text, folder, "/FOLDER/"), home, ".tmpHOME"), seconds,
        "T s");
}

/// Where `texts` stand in `transcript`, in order; the first one missing, or empty.
std::string missing_in_order(const std::string& transcript, const std::vector<std::string>& texts) {
    std::size_t from = 0;
    for (const std::string& text : texts) {
        const std::size_t at = transcript.find(text, from);
        if (at == std::string::npos) return text;
        from = at + text.size();
    }
    return "";
}

class ReportTable : public testing::TestWithParam<Row> {};

TEST_P(ReportTable, TheThreeReportsTellWhatTheToolDid) {
    const Row& row = GetParam();
    const Ran console_run = run_row(row, false);
    const Ran json_run = run_row(row, true);
    const std::string shown = console_run.outcome.console + console_run.outcome.errors +
                              json_run.outcome.console + json_run.outcome.errors;
    for (const Ran* ran : {&console_run, &json_run}) {
        EXPECT_EQ(ran->outcome.exit_code, row.exit_code) << shown;
        for (const std::string& text : row.err_has) {
            EXPECT_NE(ran->outcome.errors.find(text), std::string::npos) << text << "\n" << shown;
        }
        // A list is never written from a run that never started the tool.
        EXPECT_EQ(ran->list, row.list_before) << shown;
        // An interrupt shows what happened, never a failure the interrupt itself caused.
        EXPECT_EQ(ran->outcome.console.find("No child processes"), std::string::npos) << shown;
    }
    std::istringstream json_lines(json_run.outcome.console);
    for (std::string line; std::getline(json_lines, line);) {
        EXPECT_TRUE(nlohmann::json::parse(line, nullptr, false).is_object())
            << "standard output holds only JSON: " << line;
    }
    const support::RunSeen console = support::read_console(console_run.outcome.console, row.tests);
    const support::RunSeen json = support::read_json(json_run.outcome.console, row.tests);
    const support::RunSeen junit = support::read_junit(json_run.outcome.junit);
    EXPECT_EQ(support::disagreements(console, json, junit, between_runs),
              std::vector<std::string>{})
        << shown;
    for (const auto& [name, verdict] : row.verdicts) {
        EXPECT_EQ(support::name_of(json.tests.at(name).verdict), support::name_of(verdict))
            << name << "\n"
            << shown;
    }
    for (const auto& [name, texts] : row.transcript) {
        const support::TestSeen& test = json.tests.at(name);
        std::string transcript;
        for (const std::string& failed : test.failed_tries) transcript += failed;
        transcript += test.output;
        EXPECT_EQ(missing_in_order(transcript, texts), "") << name << ":\n" << transcript;
    }
    if (row.tool == Tool::untidy_path) {
        EXPECT_NE(json_run.outcome.junit.find("value=\"" + tidy_tool() + "\""), std::string::npos)
            << json_run.outcome.junit;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, ReportTable, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& row) {
                             return std::string(row.param.name);
                         });

// Every act of the tool is used by a row of the table, and every row's act is one of the tool.
TEST(ReportTableCoverage, EveryActHasARow) {
    std::set<std::string> used;
    for (const Row& row : kRows) used.insert(row.act);
    for (const reports::ReportAct& act : reports::all_report_acts()) {
        EXPECT_EQ(used.count(std::string(act.name)), 1u) << act.name;
        used.erase(std::string(act.name));
    }
    used.erase("");
    EXPECT_EQ(used, std::set<std::string>{});
}

}  // namespace
