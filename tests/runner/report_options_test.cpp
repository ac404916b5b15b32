// The report options of the default format, each pinned as text on a run of the demo suite.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "tests/runner/demo_run.h"
#include "tests/runner/report_case.h"

namespace {

// Runs the demo suite with its report options and compares the output and exit status with fixed
// text. The table option_cases is data only: the body that runs a row is the TEST_P for
// RunnerReport in report_test.cpp, so both files must be linked into one test program. The shuffle
// tests compare orders instead, which result_order reads off the result lines. The
// expected-failures tests hand the suite a list of names, written by ListFile or by an earlier
// run. The constants are built from top to bottom at start-up, so the strings and settings that a
// table copies must stay above it.
const std::string alpha_failure_blocks =
    "\n---- alpha_fails stdout ----\n"
    "alpha output\n"
    "thread 'alpha_fails' failed at tests/runner/demo_suite.cpp:L:C:\n"
    "alpha went wrong\n";

// Switches the demo to another table of tests, which holds 3 instead of 18: its cases below select
// 1 and report 2 filtered out. It has an alpha_fails too, whose failure block reads the same as in
// the default table.
const process::EnvChanges more_registry{{"DEMO_REGISTRY", "more"}};

// The counts follow from the size of the demo's table. In the fail-fast case 6 of 18 tests are
// selected, so 12 are filtered out; 1 fails and 5 did not run, which again makes 6. A test added
// to the demo therefore changes the numbers in these rows. With --repeat 2 the failure block
// appears twice, once for each round, while the name and the summary count the test once. With
// --retries 2 there are 3 tries in all, hence "try 2 of 3". Rows that leave out the last field
// expect an empty standard error.
const std::vector<ReportCase> option_cases{
    {"--report-time ends each result line with the test's time, ignored ones without",
     {"--test-threads", "1", "--report-time", "alpha_f", "alpha_passes_too", "ignored_with"},
     {},
     101,
     "\nrunning 3 tests\ntest alpha_fails ... FAILED <T.TTTs>\n"
     "test alpha_passes_too ... ok <T.TTTs>\n"
     "test ignored_with_reason ... ignored, not today\n"
     "\nfailures:\n" +
         alpha_failure_blocks +
         "\nfailures:\n    alpha_fails\n"
         "\ntest result: FAILED. 1 passed; 1 failed; 1 ignored; 0 measured; 15 filtered out; "
         "finished in T.TTs\n\n"},
    {"--show-output adds a successes section shaped like the failures section",
     {"--test-threads", "1", "--show-output", "alpha"},
     {},
     101,
     "\nrunning 3 tests\ntest alpha_fails ... FAILED\ntest alpha_passes ... ok\n"
     "test alpha_passes_too ... ok\n"
     "\nsuccesses:\n"
     "\n---- alpha_passes stdout ----\npassing output\n"
     "\nsuccesses:\n    alpha_passes\n    alpha_passes_too\n"
     "\nfailures:\n" +
         alpha_failure_blocks +
         "\nfailures:\n    alpha_fails\n"
         "\ntest result: FAILED. 2 passed; 1 failed; 0 ignored; 0 measured; 15 filtered out; "
         "finished in T.TTs\n\n"},
    {"--fail-fast starts nothing after the first failure and counts what did not run",
     {"--test-threads", "1", "--fail-fast", "alpha", "order"},
     {},
     101,
     "\nrunning 6 tests\ntest alpha_fails ... FAILED\n"
     "\nfailures:\n" +
         alpha_failure_blocks +
         "\nfailures:\n    alpha_fails\n"
         "\ntest result: FAILED. 0 passed; 1 failed; 0 ignored; 0 measured; 12 filtered out; "
         "5 did not run; finished in T.TTs\n\n"},
    {"--repeat prints each round's lines and one summary counting each test once",
     {"--test-threads", "1", "--repeat", "2", "alpha_f", "order_2"},
     {},
     101,
     "\nrunning 2 tests\ntest alpha_fails ... FAILED\ntest order_2 ... ok\n"
     "test alpha_fails ... FAILED\ntest order_2 ... ok\n"
     "\nfailures:\n" +
         alpha_failure_blocks + alpha_failure_blocks +
         "\nfailures:\n    alpha_fails\n"
         "\ntest result: FAILED. 1 passed; 1 failed; 0 ignored; 0 measured; 16 filtered out; "
         "finished in T.TTs\n\n"},
    {"--retries marks a test that passes on a retry as flaky, on its line and in the summary",
     {"--test-threads", "1", "--retries", "2", "flaky_once"},
     more_registry,
     0,
     "\nrunning 1 test\ntest flaky_once ... ok (flaky: passed on try 2 of 3)\n"
     "\ntest result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; 2 filtered out; 1 flaky; "
     "finished in T.TTs\n\n"},
    {"--retries gives up after the last try and shows the last failure",
     {"--test-threads", "1", "--retries", "1", "alpha_fails"},
     more_registry,
     101,
     "\nrunning 1 test\ntest alpha_fails ... FAILED\n"
     "\nfailures:\n" +
         alpha_failure_blocks +
         "\nfailures:\n    alpha_fails\n"
         "\ntest result: FAILED. 0 passed; 1 failed; 0 ignored; 0 measured; 2 filtered out; "
         "finished in T.TTs\n\n"},
    {"a test still running after --slow-timeout is announced once, and not stopped",
     {"--test-threads", "2", "--slow-timeout", "0.5", "sleeps"},
     more_registry,
     0,
     "\nrunning 1 test\n"
     "test sleeps_three_seconds has been running for over 0.5 seconds\n"
     "test sleeps_three_seconds ... ok\n"
     "\ntest result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; 2 filtered out; "
     "finished in T.TTs\n\n"},
    {"--format terse is -q",
     {"--format", "terse", "--test-threads", "1", "alpha", "ignored_quiet"},
     {},
     101,
     "\nrunning 4 tests\nF..i\n\nfailures:\n" + alpha_failure_blocks +
         "\nfailures:\n    alpha_fails\n"
         "\ntest result: FAILED. 2 passed; 1 failed; 1 ignored; 0 measured; 14 filtered out; "
         "finished in T.TTs\n\n"},
    {"--no-tests=warn passes with a warning that filters are substrings",
     {"--no-tests=warn", "no_such_test"},
     {},
     0,
     "\nrunning 0 tests\n"
     "\ntest result: ok. 0 passed; 0 failed; 0 ignored; 0 measured; 18 filtered out; "
     "finished in T.TTs\n\n",
     "warning: no tests to run: a filter selects every test whose name contains it as a "
     "substring (the whole name with --exact); --list shows the names\n"},
    {"--no-tests=fail fails the run, exits with 4 and says that filters are substrings",
     {"--no-tests", "fail", "no_such_test"},
     {},
     4,
     "\nrunning 0 tests\n"
     "\ntest result: FAILED. 0 passed; 0 failed; 0 ignored; 0 measured; 18 filtered out; "
     "finished in T.TTs\n\n",
     "error: no tests to run: a filter selects every test whose name contains it as a "
     "substring (the whole name with --exact); --list shows the names\n"},
    {"--no-tests=fail does not touch a run that selects tests",
     {"--no-tests=fail", "alpha_passes_too"},
     {},
     0,
     "\nrunning 1 test\ntest alpha_passes_too ... ok\n"
     "\ntest result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; 17 filtered out; "
     "finished in T.TTs\n\n"},
};

// The prefix must differ from the one report_test.cpp uses for the same suite, because googletest
// wants prefixes to be unique within a suite. The tests are numbered by their place in the table,
// so a row inserted in the middle renames those after it.
INSTANTIATE_TEST_SUITE_P(Options, RunnerReport, testing::ValuesIn(option_cases));

/// The names on the result lines of a report, in order.
std::vector<std::string> result_order(const std::string& report) {
    // Both conditions are needed: the summary also starts with "test " but has no " ... ", and
    // neither has the notice about a slow test. In "test order_2 ... ok" the separator is found at
    // 12, so the 7 characters from position 5 are taken: "order_2". A report without result lines
    // gives an empty vector.
    std::vector<std::string> names;
    for (const std::string& line : demo::lines_of(report)) {
        if (line.starts_with("test ") && line.find(" ... ") != std::string::npos) {
            names.push_back(line.substr(5, line.find(" ... ") - 5));
        }
    }
    return names;
}

// The four filters select 3 + 3 + 4 + 2 = 12 tests, the number that the checks below rely on. One
// thread makes the order of the result lines the order in which the tests ran.
const std::vector<std::string> shuffled_selection{"--test-threads", "1",           "alpha",
                                                  "order",          "should_fail", "throws"};

// A seed gives the same order every time; --shuffle prints the seed it picked, and that seed
// replays its order.
TEST(RunnerShuffle, TheSeedReplaysTheOrder) {
    std::vector<std::string> with_seed = shuffled_selection;
    with_seed.insert(with_seed.end(), {"--shuffle-seed", "7"});
    const demo::DemoRun first = demo::run_demo(with_seed);
    const demo::DemoRun second = demo::run_demo(with_seed);
    // The seed line comes before the usual blank line and header, also when the seed was given and
    // not picked.
    EXPECT_TRUE(first.out.starts_with("shuffle seed: 7\n\nrunning 12 tests\n")) << first.out;
    // Without this check two reports that lack result lines would compare as equal orders and the
    // test would pass on nothing.
    EXPECT_EQ(result_order(first.out).size(), 12u);
    EXPECT_EQ(result_order(first.out), result_order(second.out));

    // Second half: no seed is given, so the suite has to pick one, and the order must come back
    // when the printed seed is passed in.
    std::vector<std::string> shuffled = shuffled_selection;
    shuffled.push_back("--shuffle");
    const demo::DemoRun picked = demo::run_demo(shuffled);
    ASSERT_TRUE(picked.out.starts_with("shuffle seed: ")) << picked.out;
    // The text "shuffle seed: " is 14 characters long, so everything from there to the end of the
    // first line is the seed. For "shuffle seed: 42" the line ends at 16 and 2 characters are
    // taken.
    const std::string seed = picked.out.substr(14, picked.out.find('\n') - 14);
    std::vector<std::string> replay = shuffled_selection;
    replay.insert(replay.end(), {"--shuffle-seed", seed});
    EXPECT_EQ(result_order(demo::run_demo(replay).out), result_order(picked.out)) << seed;
}

// Shuffled orders are not the registry's order (one of a few seeds suffices: 12 tests have
// about 479 million orders).
TEST(RunnerShuffle, ChangesTheOrder) {
    // The same selection without a shuffle option gives the order to compare with.
    const std::vector<std::string> registry_order =
        result_order(demo::run_demo(shuffled_selection).out);
    ASSERT_EQ(registry_order.size(), 12u);
    bool any_differs = false;
    for (const char* seed : {"1", "2", "3"}) {
        std::vector<std::string> args = shuffled_selection;
        args.insert(args.end(), {"--shuffle-seed", seed});
        std::vector<std::string> order = result_order(demo::run_demo(args).out);
        // This has to come before the sort below, which destroys the shuffled order.
        any_differs = any_differs || order != registry_order;
        // Sorting undoes the shuffle, so a lost, added or doubled test shows up as a difference.
        // It works only because the registry order of these 12 tests is alphabetical as well; a
        // demo test registered out of that order would break the comparison.
        std::sort(order.begin(), order.end());
        EXPECT_EQ(order, registry_order) << "seed " << seed << " lost or added a test";
    }
    EXPECT_TRUE(any_differs);
}

/// A state folder holding an expected-failures list with `text`.
struct ListFile {
    // Must be declared before path, whose initializer calls state.path(): members are initialized
    // in the order of their declaration.
    demo::StateDir state;
    std::string path = state.path() + "/expected-failures.txt";

    // The temporary stream is closed at the end of the statement, so the text is in the file
    // before a run can read it.
    explicit ListFile(const std::string& text) { std::ofstream(path) << text; }
};

// The four cases of a list of expected failures in one run: a listed test that fails and one
// that passes, an unlisted one that passes and one that fails.
TEST(RunnerExpectedFailures, JudgesListedAndUnlistedTests) {
    // The text also tries the syntax of a list: a comment line, an empty line, a name with spaces
    // before it and a name followed by a comment. None of these may change which names are read.
    const ListFile list("# known to fail\nalpha_fails\n\n  alpha_passes  # fixed since?\n");
    const demo::DemoRun run = demo::run_demo_in(
        list.state,
        {"--test-threads", "1", "--expected-failures", list.path, "alpha", "throws_int"});
    // The four outcomes are counted apart: 1 passed, 1 failed, 1 failed as expected and 1
    // unexpectedly passing make up the 4 tests run. A listed test that passes is treated like a
    // failure, with a block and a place among the names, while alpha_fails gets neither.
    EXPECT_EQ(demo::masked(run.out),
              "\nrunning 4 tests\ntest alpha_fails ... FAILED (expected)\n"
              "test alpha_passes ... ok (unexpectedly passing)\n"
              "test alpha_passes_too ... ok\ntest throws_int ... FAILED\n"
              "\nfailures:\n"
              "\n---- alpha_passes stdout ----\npassing output\n"
              "test passed, but is listed as an expected failure\n"
              "\n---- throws_int stdout ----\n"
              "thread 'throws_int' failed at tests/runner/demo_suite.cpp:L:C:\n"
              "test threw an exception of type int\n"
              "\nfailures:\n    alpha_passes\n    throws_int\n"
              "\ntest result: FAILED. 1 passed; 1 failed; 0 ignored; 0 measured; 14 filtered out; "
              "1 failed as expected; 1 unexpectedly passing; finished in T.TTs\n\n");
    EXPECT_EQ(run.exit_code, 101);
}

// Listed failures alone do not fail the run.
TEST(RunnerExpectedFailures, ListedFailuresAloneLeaveTheRunGreen) {
    // Both failing tests of the selection are listed, so nothing is left that could fail the run.
    const ListFile list("alpha_fails\nthrows_int\n");
    const demo::DemoRun run = demo::run_demo_in(
        list.state,
        {"-q", "--test-threads", "1", "--expected-failures", list.path, "alpha", "throws_int"});
    // In the quiet format an expected failure is an "x", not an "F". The tests run in the order
    // alpha_fails, alpha_passes, alpha_passes_too, throws_int, which gives "x..x", and there is no
    // failures section.
    EXPECT_EQ(demo::masked(run.out),
              "\nrunning 4 tests\nx..x\n"
              "\ntest result: ok. 2 passed; 0 failed; 0 ignored; 0 measured; 14 filtered out; "
              "2 failed as expected; finished in T.TTs\n\n");
    EXPECT_EQ(run.exit_code, 0);
}

// A name in the list that is no test of the program is an error before anything runs.
TEST(RunnerExpectedFailures, UnknownNameStopsTheRunBeforeItStarts) {
    const ListFile list("alpha_fails\nalpha_typo\n");
    const demo::DemoRun run =
        demo::run_demo_in(list.state, {"--expected-failures", list.path, "alpha"});
    // Not even the "running" header may appear, which shows that the list is checked before the
    // report begins.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "error: cannot use " + list.path +
                           ": line 2: 'alpha_typo' is not a test of this program\n");
    EXPECT_EQ(run.exit_code, 101);
    const demo::DemoRun missing =
        demo::run_demo({"--expected-failures", "/nonexistent/list.txt", "alpha"});
    EXPECT_EQ(missing.out, "");
    // Only the start of the message is compared, so the wording after "No such file" is left open.
    EXPECT_TRUE(missing.err.starts_with("error: cannot read /nonexistent/list.txt: No such file"))
        << missing.err;
    EXPECT_EQ(missing.exit_code, 101);
}

// --write-expected-failures writes the failed tests, sorted, and a run with that list passes.
TEST(RunnerExpectedFailures, WrittenListMakesTheNextRunGreen) {
    const demo::StateDir state;
    const std::string path = state.path() + "/written.txt";
    // Both runs use this one selection, so the list written by the first covers every failure of
    // the second.
    const std::vector<std::string> selection{"alpha", "throws", "should_fail"};
    std::vector<std::string> write_args = selection;
    write_args.insert(write_args.end(), {"--write-expected-failures", path});
    // Writing the list does not excuse the failures: the run that records them still exits with
    // 101.
    EXPECT_EQ(demo::run_demo_in(state, write_args).exit_code, 101);
    // The run sets no thread count, yet the file is compared whole, so its order must not depend
    // on which test ends first. The should_fail tests are listed by their verdict:
    // should_fail_but_passes counts as failed because its body did not fail.
    EXPECT_EQ(state.read("written.txt"),
              "alpha_fails\nshould_fail_but_passes\nshould_fail_wrong_text\nthrows_int\n"
              "throws_runtime_error\n");
    std::vector<std::string> use_args = selection;
    use_args.insert(use_args.end(), {"--expected-failures", path});
    EXPECT_EQ(demo::run_demo_in(state, use_args).exit_code, 0);
}

}  // namespace
