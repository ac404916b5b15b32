// vorl-suite-report's command line and inputs: every mistake is one line of error and status
// 2, with nothing written.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/report/report_runs.h"

namespace {

using report_tests::Folder;

// One row of the table: the arguments handed to the program, run against the test's folder, and
// how its error line must begin.
struct BadInput {
    std::vector<std::string> args;
    // Compared as a prefix, so the program may add more to the same line; it also labels the row
    // when a check fails.
    std::string says;
};

// The file names depend on what the test below writes: missing.json and no/such/folder must stay
// uncreated, or their rows would no longer fail as expected.
const std::vector<BadInput> bad_inputs{
    {{}, "error: no command: expected html, merge, compare or summary"},
    {{"frobnicate", "good.json"}, "error: unknown command 'frobnicate'"},
    {{"html", "good.json"}, "error: html needs -o FILE"},
    {{"html", "-o", "out.html"}, "error: html needs results files"},
    {{"compare", "good.json"}, "error: compare takes two results files, OLD and NEW"},
    {{"merge", "--baseline", "good.json", "good.json", "-o", "out.json"},
     "error: --baseline is not an option of merge"},
    {{"compare", "good.json", "good.json", "--format", "yaml"},
     "error: invalid value 'yaml' for --format: expected text, markdown or json"},
    {{"summary", "good.json", "--output"}, "error: --output needs a value (FILE)"},
    {{"summary", "--frob", "good.json"}, "error: unknown option '--frob'"},
    {{"summary", "missing.json"},
     "error: cannot read missing.json: No such file or directory (os error 2)"},
    {{"summary", "good.json", "-o", "no/such/folder/out.md"},
     "error: cannot write no/such/folder/out.md: No such file or directory (os error 2)"},
    {{"html", "empty.json", "-o", "out.html"}, "error: empty.json is empty: not a results file"},
    {{"summary", "two.json"},
     "error: two.json:5: a second run starts here: a results file holds one run"},
    {{"summary", "broken.json"}, "error: broken.json:2: not a JSON event"},
    {{"summary", "nameless.json"}, "error: nameless.json:1: the event has no \"label\""},
    {{"summary", "doubled.json"}, "error: doubled.json:1: native_list_empty is listed twice"},
};

// Each mistake in the command line or the input files ends the program with status 2 and one
// line on standard error that names what is wrong, and nothing is written.
TEST(CommandLine, RefusesBadInputInOneLine) {
    const Folder folder;
    // A valid run of one test, from which the faulty files below are derived, so each differs from
    // a good file in one respect.
    const std::string good = report_tests::made_results(
        {"run", "2025-01-01T10:00:00Z", {{"native_list_empty", report_tests::passed()}}});
    folder.write("good.json", good);
    folder.write("empty.json", "");
    folder.write("two.json", good + good);
    folder.write("broken.json", good.substr(0, good.find('\n') + 1) + "{\"type\": \n" +
                                    good.substr(good.find('\n') + 1));
    std::vector<report_tests::Json> nameless = report_tests::events_of(good);
    nameless[0].erase("label");
    folder.write("nameless.json", report_tests::text_of(nameless));
    std::vector<report_tests::Json> doubled = report_tests::events_of(good);
    doubled[0]["tests"].push_back(doubled[0]["tests"][0]);
    folder.write("doubled.json", report_tests::text_of(doubled));
    for (const BadInput& input : bad_inputs) {
        const report_tests::Ran run = report_tests::report(folder, input.args);
        EXPECT_EQ(run.exit_code, 2) << input.says;
        EXPECT_EQ(run.out, "") << input.says;
        EXPECT_TRUE(run.err.starts_with(input.says)) << run.err;
        // The first newline must also be the last character, which means exactly one line. Empty
        // output would pass here too, as both sides wrap to the same value, so the prefix check
        // above is what rules it out.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        // The folder is shared by all rows, so a file left behind by one would fail the later rows
        // too.
        EXPECT_FALSE(folder.holds("out.html") || folder.holds("out.json")) << input.says;
    }
}

// --help names every command and --version the suite's version; both exit with 0.
TEST(CommandLine, HelpAndVersion) {
    const Folder folder;
    const report_tests::Ran help = report_tests::report(folder, {"--help"});
    EXPECT_EQ(help.exit_code, 0);
    // The leading newline and indent match a command only at the start of its own help line, not a
    // mention inside other text.
    for (const char* command : {"\n  html RESULTS...", "\n  merge SHARDS...", "\n  compare OLD NEW",
                                "\n  summary RESULTS..."}) {
        EXPECT_NE(help.out.find(command), std::string::npos) << command;
    }
    const report_tests::Ran version = report_tests::report(folder, {"--version"});
    EXPECT_EQ(version.exit_code, 0);
    // SUITE_VERSION has to be a string literal, since it is joined to the name at compile time.
    EXPECT_TRUE(version.out.starts_with("vorl-suite-report " SUITE_VERSION)) << version.out;
}

}  // namespace
