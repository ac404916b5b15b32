// The runner's report, driven through the demo suite as a process and pinned as text.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/runner/demo_run.h"
#include "tests/runner/report_case.h"

namespace {

// Runs the demo suite as a child process and compares its standard output, standard error and exit
// status with fixed text. Rows of report_cases pass through the TEST_P for RunnerReport, which
// also runs the rows that report_options_test.cpp instantiates, so a change to its body affects
// both tables. Command lines and environments that the suite must refuse have a table and a
// fixture of their own, since they share one outcome. Two single tests cover what a whole-text
// comparison cannot: the real line number of a failure, which masking hides, and the help text
// around the option rows.
const std::string alpha_failure_block =
    "\nfailures:\n"
    "\n---- alpha_fails stdout ----\n"
    "alpha output\n"
    "thread 'alpha_fails' failed at tests/runner/demo_suite.cpp:L:C:\n"
    "alpha went wrong\n"
    "\nfailures:\n"
    "    alpha_fails\n";

// In rows that run tests, selected and filtered out add up to the 18 tests of the demo. Tests
// dropped by --skip count as filtered out: "alpha" matches 3, "fails" and "too" remove one each,
// and 17 are reported. Results come in registry order, not in the order of the filters, so order_3
// given first is still printed second. With --nocapture the failure block moves to standard error
// and only the list of names stays in the report. The shared block string must be defined above
// this table, which copies it at start-up.
const std::vector<ReportCase> report_cases{
    {"a filter that matches nothing runs nothing",
     {"no_such_test"},
     {},
     0,
     "\nrunning 0 tests\n"
     "\ntest result: ok. 0 passed; 0 failed; 0 ignored; 0 measured; 18 filtered out; "
     "finished in T.TTs\n\n"},
    {"one filter selects every name that contains it",
     {"--test-threads=1", "alpha_passes"},
     {},
     0,
     "\nrunning 2 tests\ntest alpha_passes ... ok\ntest alpha_passes_too ... ok\n"
     "\ntest result: ok. 2 passed; 0 failed; 0 ignored; 0 measured; 16 filtered out; "
     "finished in T.TTs\n\n"},
    {"several filters select the tests that match any of them",
     {"order_3", "--test-threads", "1", "order_2"},
     {},
     0,
     "\nrunning 2 tests\ntest order_2 ... ok\ntest order_3 ... ok\n"
     "\ntest result: ok. 2 passed; 0 failed; 0 ignored; 0 measured; 16 filtered out; "
     "finished in T.TTs\n\n"},
    {"one thread reports in registry order although the first test is the slowest",
     {"order"},
     {{"VORL_TEST_THREADS", "1"}},
     0,
     "\nrunning 3 tests\ntest order_1_slow ... ok\ntest order_2 ... ok\ntest order_3 ... ok\n"
     "\ntest result: ok. 3 passed; 0 failed; 0 ignored; 0 measured; 15 filtered out; "
     "finished in T.TTs\n\n"},
    {"one failing test: only its block, with its captured output; the others still run",
     {"--test-threads", "1", "alpha"},
     {},
     101,
     "\nrunning 3 tests\ntest alpha_fails ... FAILED\ntest alpha_passes ... ok\n"
     "test alpha_passes_too ... ok\n" +
         alpha_failure_block +
         "\ntest result: FAILED. 2 passed; 1 failed; 0 ignored; 0 measured; 15 filtered out; "
         "finished in T.TTs\n\n"},
    {"the thread option wins over an unusable environment value",
     {"--test-threads", "1", "alpha_passes_too"},
     {{"VORL_TEST_THREADS", "lots"}},
     0,
     "\nrunning 1 test\ntest alpha_passes_too ... ok\n"
     "\ntest result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; 17 filtered out; "
     "finished in T.TTs\n\n"},
    {"--exact matches whole names only",
     {"--exact", "alpha_passes", "alpha"},
     {},
     0,
     "\nrunning 1 test\ntest alpha_passes ... ok\n"
     "\ntest result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; 17 filtered out; "
     "finished in T.TTs\n\n"},
    {"--skip removes what it matches, repeatedly",
     {"--test-threads", "1", "alpha", "--skip", "fails", "--skip=too"},
     {},
     0,
     "\nrunning 1 test\ntest alpha_passes ... ok\n"
     "\ntest result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; 17 filtered out; "
     "finished in T.TTs\n\n"},
    {"ignored rows are reported, with their reason, and not run",
     {"--test-threads", "1", "ignored"},
     {},
     0,
     "\nrunning 2 tests\ntest ignored_quiet ... ignored\n"
     "test ignored_with_reason ... ignored, not today\n"
     "\ntest result: ok. 0 passed; 0 failed; 2 ignored; 0 measured; 16 filtered out; "
     "finished in T.TTs\n\n"},
    {"should_fail turns failing into passing and back, and checks the expected text",
     {"--test-threads", "1", "should_fail"},
     {},
     101,
     "\nrunning 4 tests\ntest should_fail_any_fails ... ok\n"
     "test should_fail_but_passes ... FAILED\ntest should_fail_text_matches ... ok\n"
     "test should_fail_wrong_text ... FAILED\n"
     "\nfailures:\n"
     "\n---- should_fail_but_passes stdout ----\n"
     "thread 'should_fail_but_passes' failed at tests/runner/demo_suite.cpp:L:C:\n"
     "test did not fail as expected\n"
     "\n---- should_fail_wrong_text stdout ----\n"
     "thread 'should_fail_wrong_text' failed at tests/runner/demo_suite.cpp:L:C:\n"
     "test failed, but not with the expected text\n"
     "  message: `it went wrong`\n"
     " expected: `absent`\n"
     "\nfailures:\n    should_fail_but_passes\n    should_fail_wrong_text\n"
     "\ntest result: FAILED. 2 passed; 2 failed; 0 ignored; 0 measured; 14 filtered out; "
     "finished in T.TTs\n\n"},
    {"an exception other than a test failure fails the test and says what was thrown",
     {"--test-threads", "1", "throws"},
     {},
     101,
     "\nrunning 2 tests\ntest throws_int ... FAILED\ntest throws_runtime_error ... FAILED\n"
     "\nfailures:\n"
     "\n---- throws_int stdout ----\n"
     "thread 'throws_int' failed at tests/runner/demo_suite.cpp:L:C:\n"
     "test threw an exception of type int\n"
     "\n---- throws_runtime_error stdout ----\n"
     "thread 'throws_runtime_error' failed at tests/runner/demo_suite.cpp:L:C:\n"
     "test threw std::runtime_error: boom\n"
     "\nfailures:\n    throws_int\n    throws_runtime_error\n"
     "\ntest result: FAILED. 0 passed; 2 failed; 0 ignored; 0 measured; 16 filtered out; "
     "finished in T.TTs\n\n"},
    {"--quiet prints one character per test, then the same failures and summary",
     {"-q", "--test-threads", "1", "alpha", "ignored_quiet"},
     {},
     101,
     "\nrunning 4 tests\nF..i\n" + alpha_failure_block +
         "\ntest result: FAILED. 2 passed; 1 failed; 1 ignored; 0 measured; 14 filtered out; "
         "finished in T.TTs\n\n"},
    {"--color always paints ok green and FAILED red",
     {"--color", "always", "--test-threads", "1", "alpha_f", "alpha_passes_too"},
     {},
     101,
     "\nrunning 2 tests\ntest alpha_fails ... \x1b[31mFAILED\x1b[0m\n"
     "test alpha_passes_too ... \x1b[32mok\x1b[0m\n" +
         std::string("\nfailures:\n"
                     "\n---- alpha_fails stdout ----\n"
                     "alpha output\n"
                     "thread 'alpha_fails' failed at tests/runner/demo_suite.cpp:L:C:\n"
                     "alpha went wrong\n"
                     "\nfailures:\n"
                     "    alpha_fails\n") +
         "\ntest result: \x1b[31mFAILED\x1b[0m. 1 passed; 1 failed; 0 ignored; 0 measured; "
         "16 filtered out; finished in T.TTs\n\n"},
    {"--color auto stays plain when the output is not a terminal",
     {"--color=auto", "alpha_passes_too"},
     {},
     0,
     "\nrunning 1 test\ntest alpha_passes_too ... ok\n"
     "\ntest result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; 17 filtered out; "
     "finished in T.TTs\n\n"},
    {"--nocapture lets test output through to standard error at once",
     {"--nocapture", "--test-threads", "1", "alpha"},
     {},
     101,
     "\nrunning 3 tests\ntest alpha_fails ... FAILED\ntest alpha_passes ... ok\n"
     "test alpha_passes_too ... ok\n"
     "\nfailures:\n    alpha_fails\n"
     "\ntest result: FAILED. 2 passed; 1 failed; 0 ignored; 0 measured; 15 filtered out; "
     "finished in T.TTs\n\n",
     "alpha output\n"
     "thread 'alpha_fails' failed at tests/runner/demo_suite.cpp:L:C:\n"
     "alpha went wrong\n"
     "passing output\n"},
};

// Each case pins the whole report and the exit status of one run.
TEST_P(RunnerReport, IsExactlyTheExpectedText) {
    // The checks are EXPECT and not ASSERT, so one run shows every stream that differs and the
    // exit status too. Each prints the row's description, as the test's own name holds only a
    // number.
    const ReportCase& c = GetParam();
    const demo::DemoRun run = demo::run_demo(c.args, c.env);
    // Only the actual output is masked. The expected text must already hold the placeholders,
    // "T.TTs" for a time and "L:C" for a position; a real number written there would not match.
    EXPECT_EQ(demo::masked(run.out), c.out) << c.what;
    // A row that gives no err expects an empty string, so an unexpected warning on standard error
    // fails the case.
    EXPECT_EQ(demo::masked(run.err), c.err) << c.what;
    EXPECT_EQ(run.exit_code, c.exit_code) << c.what;
}

// The body above and the table in this file meet here. The prefix keeps these tests apart from the
// "Options" ones of the same suite, and also from the plain TEST below, which uses the suite name
// without a prefix.
INSTANTIATE_TEST_SUITE_P(Cases, RunnerReport, testing::ValuesIn(report_cases));

// The position beside a failure message is that of the check that raised it.
TEST(RunnerReport, FailurePositionIsTheFailingCheck) {
    // The output is used unmasked here, because masking would replace the line number that this
    // test is about.
    const demo::DemoRun run = demo::run_demo({"alpha_fails"});
    const std::string marker = "failed at tests/runner/demo_suite.cpp:";
    const std::size_t at = run.out.find(marker);
    // Has to stop the test: with no marker found, the position computed below would be
    // meaningless.
    ASSERT_NE(at, std::string::npos) << run.out;
    // The number starts right after the marker, and std::stoul stops at the first character that
    // is not a digit. From "12:5:" it reads 12 and leaves the column alone.
    const unsigned line = static_cast<unsigned>(std::stoul(run.out.substr(at + marker.size())));
    // DEMO_SOURCE is a macro that has to name the demo's source file when this test is compiled.
    // If the file cannot be opened, text stays empty and the last check fails, so a wrong path
    // does not go unnoticed.
    std::ifstream source(DEMO_SOURCE);
    std::string text;
    // Line numbers count from 1, so reading as many lines as the number says leaves exactly the
    // reported line in text: for 12 the twelfth call is the last.
    for (unsigned i = 0; i < line; ++i) std::getline(source, text);
    // The line is recognized by its code and not by a fixed number, so lines may be added to or
    // removed from the demo's source without touching this test.
    EXPECT_NE(text.find("raise_failure(\"alpha went wrong\")"), std::string::npos)
        << "line " << line << ": " << text;
}

// Holds only what differs between the cases. The empty standard output and the status 101 are the
// same for all of them and stand in the test body.
struct UsageCase {
    std::vector<std::string> args;
    process::EnvChanges env;
    std::string err;
};

// Unlike RunnerReport this fixture is in the unnamed namespace, so other files cannot add cases to
// it.
class RunnerUsageError : public testing::TestWithParam<UsageCase> {};

// An unusable option or environment value runs nothing: one error line and status 101.
TEST_P(RunnerUsageError, RunsNothingAndExits101) {
    const UsageCase& c = GetParam();
    const demo::DemoRun run = demo::run_demo(c.args, c.env);
    // Several cases pass the filter "alpha", which would otherwise run three tests. Empty output
    // therefore shows that the run stopped before its header.
    EXPECT_EQ(run.out, "");
    // Compared without masking and as a whole, so a second error line would fail the case as well.
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.exit_code, 101);
}

// The cases pair each source of a bad value with its wording: a bad option gives "error:", a bad
// environment value "fatal runner error:". The limits are tried where they lie: 0 is the largest
// integer that is no thread count, and with 2 shards the valid indexes are 0 and 1, so 2 is the
// first one refused. UsageCase is spelled out in each row because testing::Values is a template
// and cannot deduce a type from a bare braced list.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunnerUsageError,
    testing::Values(
        UsageCase{{"--test-threads", "0", "alpha"},
                  {},
                  "error: invalid value '0' for '--test-threads': expected a positive integer\n"},
        UsageCase{{"--frobnicate"}, {}, "error: unknown option '--frobnicate' (see --help)\n"},
        UsageCase{{"alpha"},
                  {{"VORL_TEST_THREADS", "two"}},
                  "fatal runner error: VORL_TEST_THREADS is 'two', should be a positive "
                  "integer\n"},
        UsageCase{{"alpha"},
                  {{"TEST_TOTAL_SHARDS", "2"}, {"TEST_SHARD_INDEX", "2"}},
                  "fatal runner error: TEST_SHARD_INDEX is '2', should be an integer from 0 to "
                  "TEST_TOTAL_SHARDS - 1\n"}));

// The hand-written words of --help: the usage line and what stands before the options, and
// after them the environment variables (the runner's, then the program's) and the closing
// paragraphs (the runner's, then the program's note). The option rows come from the option
// table that parses them and are not repeated here.
TEST(RunnerHelp, SaysItsOwnWordsAroundTheOptions) {
    // Asking for help is a success: the text goes to standard output, nothing to standard error,
    // and the status is 0.
    const demo::DemoRun run = demo::run_demo({"--help"});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    // Ends inside the first option row, just after the option's name. That pins --exact as the
    // first row without repeating its description.
    const std::string head =
        "Usage: runner_demo_suite [OPTIONS] [FILTERS...]\n"
        "\n"
        "Runs the tests whose names contain any of FILTERS (every test without filters) and\n"
        "prints a report. Exit status: 0 when every selected test passed, 101 otherwise, 4 when\n"
        "--no-tests=fail and no test was selected.\n"
        "\n"
        "Options:\n"
        "  --exact ";
    // The start and the end are checked separately and nothing between them is compared. An option
    // added in the middle of the table leaves this test alone; one placed before --exact or after
    // --help breaks it.
    EXPECT_TRUE(run.out.starts_with(head)) << run.out;
    // Begins with the row of --help, which must therefore stay the last option. The DEMO_STATE_DIR
    // entry and the closing note belong to the demo program, so they change with the demo and not
    // with the runner.
    const std::string tail =
        "  -h, --help              show this text\n"
        "\n"
        "Every option with a value also accepts the form --option=VALUE. \"--\" ends the options.\n"
        "\n"
        "Environment:\n"
        "  VORL_TEST_THREADS       thread count when --test-threads is not given (a positive "
        "integer)\n"
        "  NO_COLOR                when set and not empty, --color auto never colours\n"
        "  XML_OUTPUT_FILE         also write a JUnit XML report to this file\n"
        "  TEST_TOTAL_SHARDS       number of shards when --shard is not given\n"
        "  TEST_SHARD_INDEX        this run's shard, 0-based, with TEST_TOTAL_SHARDS (both or "
        "neither)\n"
        "  GTEST_TOTAL_SHARDS, GTEST_SHARD_INDEX\n"
        "                          the same, when neither of those is set\n"
        "  TEST_SHARD_STATUS_FILE  touched to show that sharding is supported\n"
        "  DEMO_STATE_DIR          where the demo's tests record what they did\n"
        "\n"
        "Shards split the selected tests deterministically: the i-th selected test belongs to "
        "shard i mod\n"
        "N, so every test runs in exactly one shard. SIGINT or SIGTERM ends every process the "
        "tests\n"
        "started, prints what is known and exits with 130 or 143 (128 plus the signal number); "
        "a second\n"
        "SIGINT exits at once.\n"
        "\n"
        "The demo's note closes the help.\n";
    // The match must reach the very end of the output, so nothing may be printed after the
    // program's note, not even another empty line.
    EXPECT_TRUE(run.out.ends_with(tail)) << run.out;
}

}  // namespace
