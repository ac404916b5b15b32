// Every view of vorl-suite-report tells the suite's verdict: the page's header, a matrix column's
// header, the page's failed rows, summary and compare count what the suite's last line counts,
// and name as failing what fails the run; compare refuses a part of a run, or a run of another
// selection, unless told; shards of a run make one run on a page, or are refused.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/report/page_reading.h"
#include "tests/report/report_runs.h"
#include "tests/support/xml_reading.h"

namespace {

using report_tests::failed;
using report_tests::find;
using report_tests::Folder;
using report_tests::Json;
using report_tests::passed;
using report_tests::replaced;
using support::attribute_of;
using support::text_of;

/// The counts of the suite's last line ("test result: FAILED. 2 passed; 0 failed; 0 ignored; 0
/// measured; 19 filtered out; 1 unexpectedly passing; finished in 0.10s"), without what the
/// report cannot know (measured, filtered out, the time): "2 passed; 0 failed; 0 ignored; 1
/// unexpectedly passing".
std::string suite_counts(const std::string& out) {
    const std::size_t line = out.rfind("test result: ");
    if (line == std::string::npos) return "no result line in: " + out;
    std::string rest = out.substr(out.find(". ", line) + 2);
    rest = rest.substr(0, rest.find('\n'));
    std::string counts;
    for (std::size_t start = 0; start < rest.size();) {
        const std::size_t end = std::min(rest.find("; ", start), rest.size());
        const std::string part = rest.substr(start, end - start);
        start = end + 2;
        if (part.ends_with(" measured") || part.ends_with(" filtered out") ||
            part.starts_with("finished in")) {
            continue;
        }
        counts += (counts.empty() ? "" : "; ") + part;
    }
    return counts;
}

/// The names of the rows of `page` whose data-failed is true.
std::vector<std::string> failed_rows(const support::XmlDocument& page) {
    std::vector<std::string> names;
    for (xmlNode* row : find(page, "tr", "test-row")) {
        if (attribute_of(row, "data-failed") == "true")
            names.push_back(attribute_of(row, "data-test"));
    }
    return names;
}

/// The names summary lists under "### Failing in": "- **native\_setup** (...)".
std::vector<std::string> summary_failures(const std::string& markdown) {
    std::vector<std::string> names;
    for (std::size_t at = markdown.find("\n- **"); at != std::string::npos;
         at = markdown.find("\n- **", at + 1)) {
        const std::size_t end = markdown.find("**", at + 5);
        names.push_back(replaced(markdown.substr(at + 5, end - at - 5), "\\_", "_"));
    }
    return names;
}

// Two real runs with a list of expected failures: against the reference tool one listed test
// passes (unexpectedly), against a tool that fails everything one listed test fails as expected.
// The page of each run, the matrix of both, summary and compare count as the suite's last line
// does, and every view names as failing exactly the tests that fail the run.
TEST(Verdicts, EveryViewCountsAsTheSuiteDoes) {
    const Folder folder;
    folder.write("failing-tool", "#!/bin/sh\nexit 1\n");
    ASSERT_EQ(report_tests::run_in(folder, "/bin/chmod", {"+x", "failing-tool"}).exit_code, 0);
    folder.write("expected", "native_setup\n");
    const struct {
        const char* tool;
        const char* file;
        std::vector<std::string> failing;
    } runs[] = {{VORL_TOOL, "good.json", {"native_setup"}},
                {"./failing-tool", "bad.json", {"native_list_empty", "native_stop_all"}}};
    std::vector<std::string> suite_lines;
    for (const auto& run : runs) {
        SCOPED_TRACE(run.file);
        const report_tests::Ran ran = report_tests::suite(
            folder, {"--vorl", run.tool, "--label", run.file, "--expected-failures", "expected",
                     "--json", run.file, "native_list_empty", "native_setup", "native_stop_all"});
        ASSERT_EQ(ran.exit_code, 101) << ran.out << ran.err;
        suite_lines.push_back(suite_counts(ran.out));

        const report_tests::Ran page =
            report_tests::report(folder, {"html", run.file, "-o", "page.html"});
        ASSERT_EQ(page.exit_code, 0) << page.err;
        const support::XmlDocument single = report_tests::parse_page(folder.read("page.html"));
        ASSERT_TRUE(single);
        EXPECT_NE(text_of(report_tests::by_id(single, "run-summary"))
                      .find("Tests" + replaced(suite_lines.back(), "; ", ", ")),
                  std::string::npos)
            << suite_lines.back();
        EXPECT_EQ(failed_rows(single), run.failing);

        const report_tests::Ran summary = report_tests::report(folder, {"summary", run.file});
        EXPECT_NE(summary.out.find("| FAILED | " + suite_lines.back() + " |"), std::string::npos)
            << summary.out;
        EXPECT_EQ(summary_failures(summary.out), run.failing);
    }
    EXPECT_EQ(suite_lines[0], "2 passed; 0 failed; 0 ignored; 1 unexpectedly passing");
    EXPECT_EQ(suite_lines[1], "0 passed; 2 failed; 0 ignored; 1 failed as expected");

    const report_tests::Ran compared =
        report_tests::report(folder, {"compare", "good.json", "bad.json"});
    EXPECT_EQ(compared.exit_code, 1) << compared.err;
    for (const std::string& line : suite_lines) {
        EXPECT_NE(compared.out.find("\n     " + line + "\n"), std::string::npos) << compared.out;
    }

    ASSERT_EQ(report_tests::report(folder, {"html", "good.json", "bad.json", "-o", "both.html"})
                  .exit_code,
              0);
    const support::XmlDocument matrix = report_tests::parse_page(folder.read("both.html"));
    ASSERT_TRUE(matrix);
    const std::vector<xmlNode*> headings = find(matrix, "th", "run");
    ASSERT_EQ(headings.size(), 2u);
    for (std::size_t i = 0; i < headings.size(); ++i) {
        EXPECT_EQ(text_of(find(matrix, "span", "run-counts").at(i)),
                  replaced(suite_lines[i], "; ", ", "));
    }
    EXPECT_EQ(failed_rows(matrix),
              (std::vector<std::string>{"native_list_empty", "native_setup", "native_stop_all"}));
}

// The statuses no real run of the reference tool gives (flaky, an error, ignored, not run,
// interrupted) are counted by the suite's words too, and only those that fail the run are
// failed.
TEST(Verdicts, MadeUpStatusesCountInTheSuitesWords) {
    const Folder folder;
    Json flaky = passed();
    flaky["flaky"] = true;
    Json error = failed("the tool never started");
    error["error"] = "cannot start ./vorl";
    const Json expected{{"event", "failed"},
                        {"expected", true},
                        {"reason", "expected failure"},
                        {"message", "known"},
                        {"stdout", ""}};
    const Json unexpected{{"event", "failed"}, {"reason", "unexpectedly passing"}, {"stdout", ""}};
    folder.write("run.json",
                 report_tests::made_results(
                     {"made",
                      "2025-01-01T10:00:00Z",
                      {{"t_passed", passed()},
                       {"t_flaky", flaky},
                       {"t_failed", failed("wrong")},
                       {"t_error", error},
                       {"t_expected", expected},
                       {"t_unexpected", unexpected},
                       {"t_ignored", Json{{"event", "ignored"}}},
                       {"t_interrupted", Json{{"event", "interrupted"}, {"stdout", ""}}},
                       {"t_not_run", {}}},
                      "failed"}));
    const std::string counts =
        "2 passed; 2 failed; 1 ignored; 1 flaky; 1 failed as expected; 1 unexpectedly passing; 1 "
        "did not run; 1 interrupted";
    const report_tests::Ran summary = report_tests::report(folder, {"summary", "run.json"});
    EXPECT_NE(summary.out.find("| " + counts + " |"), std::string::npos) << summary.out;
    const std::vector<std::string> failing{"t_failed", "t_error", "t_unexpected", "t_interrupted"};
    EXPECT_EQ(summary_failures(summary.out), failing);

    ASSERT_EQ(report_tests::report(folder, {"html", "run.json", "-o", "page.html"}).exit_code, 0);
    const support::XmlDocument page = report_tests::parse_page(folder.read("page.html"));
    ASSERT_TRUE(page);
    EXPECT_NE(text_of(report_tests::by_id(page, "run-summary")).find(replaced(counts, "; ", ", ")),
              std::string::npos);
    EXPECT_EQ(failed_rows(page), failing);
    std::vector<std::string> listed;
    for (xmlNode* item : find(page, "li")) {
        if (!attribute_of(item, "data-test").empty())
            listed.push_back(attribute_of(item, "data-test"));
    }
    EXPECT_EQ(listed, failing) << "the page's list of failures";
}

/// `name` in `folder` with its start changed by `change`, written as `as`.
void write_edited_start(const Folder& folder, const std::string& name, const std::string& as,
                        const std::function<void(Json&)>& change) {
    folder.write(as, report_tests::with_start(folder.read(name), change));
}

// compare refuses, with one line naming what differs and the option, a newer (or older) run that
// is a shard, or that another selection of tests was cut from; with
// --allow-different-selection it compares them and lists the gone tests first.
TEST(Verdicts, CompareRefusesAPartOfARun) {
    const Folder folder;
    folder.write("full.json", report_tests::made_results({"run",
                                                          "2025-01-01T10:00:00Z",
                                                          {{"native_list_empty", passed()},
                                                           {"native_reply", passed()},
                                                           {"native_setup", passed()}}}));
    folder.write("part.json", report_tests::made_results(
                                  {"run", "2025-01-02T10:00:00Z", {{"native_setup", passed()}}}));
    write_edited_start(folder, "part.json", "shard.json", [](Json& start) {
        start["shard"] = Json{{"index", 2}, {"count", 3}};
        start["selection"] = Json::array({"native_list_empty", "native_reply", "native_setup"});
    });
    write_edited_start(folder, "part.json", "filtered.json",
                       [](Json& start) { start["filters"]["include"] = Json::array({"setup"}); });
    write_edited_start(folder, "full.json", "other-revision.json", [](Json& start) {
        start["suite_revision"] = "def5678";
        start["selection"] =
            Json::array({"native_list_empty", "native_reply", "native_setup", "native_new"});
    });
    const struct {
        const char* older;
        const char* newer;
        int status;
        const char* says;
    } cases[] = {
        {"full.json", "shard.json", 2,
         "error: shard.json is shard 2 of 3 of its run, not the whole run: compare whole runs of "
         "one selection (join shards with merge first), or give --allow-different-selection\n"},
        {"shard.json", "full.json", 2, "error: shard.json is shard 2 of 3 of its run"},
        {"full.json", "filtered.json", 2,
         "error: full.json and filtered.json were cut from different selections of tests: "
         "filters none and include [setup]: compare whole runs"},
        // A suite that added a test selects it by the same filters: no other selection, an
        // added test.
        {"full.json", "other-revision.json", 0, ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.older) + " " + row.newer);
        const report_tests::Ran run =
            report_tests::report(folder, {"compare", row.older, row.newer});
        EXPECT_EQ(run.exit_code, row.status);
        EXPECT_EQ(run.err.substr(0, std::string(row.says).size()), row.says);
        EXPECT_EQ(run.err.find('\n'), run.err.empty() ? std::string::npos : run.err.size() - 1);
    }

    const report_tests::Ran allowed = report_tests::report(
        folder, {"compare", "full.json", "shard.json", "--allow-different-selection"});
    EXPECT_EQ(allowed.exit_code, 0) << allowed.err;
    EXPECT_NE(allowed.out.find("different selections: shard.json is shard 2 of 3"),
              std::string::npos)
        << allowed.out;
    EXPECT_NE(
        allowed.out.find("2 gone, 0 newly failing, 0 fixed, 0 still failing, 1 still "
                         "passing, 0 added\n\ngone (2):\n  native_list_empty: passed -> absent\n"
                         "  native_reply: passed -> absent\n\nstill passing (1):\n"),
        std::string::npos)
        << allowed.out;
}

// Real shards of a run: summary says which shard each is; html joins them into the run, as
// merge does (one run, every test); a shard alone, or shards of different selections, are
// refused with merge's reasons, and nothing is written.
TEST(Verdicts, ShardsAreOneRunOnAPage) {
    const Folder folder;
    const std::vector<std::string> filter{"native_list_empty", "native_setup", "native_stop_all"};
    for (const char* shard : {"1/2", "2/2"}) {
        std::vector<std::string> args{"--shard", shard, "--json",
                                      std::string("shard-") + shard[0] + ".json", "-q"};
        args.insert(args.end(), filter.begin(), filter.end());
        ASSERT_EQ(report_tests::suite(folder, args).exit_code, 0);
    }
    ASSERT_EQ(report_tests::suite(
                  folder, {"--shard", "1/2", "--json", "other.json", "-q", "native_list_empty"})
                  .exit_code,
              0);

    const report_tests::Ran summary =
        report_tests::report(folder, {"summary", "shard-1.json", "shard-2.json"});
    EXPECT_NE(summary.out.find("(shard 1 of 2) |"), std::string::npos) << summary.out;
    EXPECT_NE(summary.out.find("(shard 2 of 2) |"), std::string::npos) << summary.out;

    const report_tests::Ran joined =
        report_tests::report(folder, {"html", "shard-2.json", "shard-1.json", "-o", "page.html"});
    ASSERT_EQ(joined.exit_code, 0) << joined.err;
    const support::XmlDocument page = report_tests::parse_page(folder.read("page.html"));
    ASSERT_TRUE(page);
    EXPECT_EQ(attribute_of(find(page, "body").at(0), "data-view"), "single");
    std::vector<std::string> rows;
    for (xmlNode* row : find(page, "tr", "test-row"))
        rows.push_back(attribute_of(row, "data-test"));
    EXPECT_EQ(rows, filter);

    const struct {
        std::vector<std::string> files;
        const char* says;
    } refused[] = {
        {{"shard-1.json"},
         "error: shard 2 of 2 is missing: the files given hold 1/2 in shard-1.json\n"},
        {{"shard-1.json", "shard-2.json", "other.json"}, "error: shard 2 of 2 is missing"},
    };
    for (const auto& row : refused) {
        std::vector<std::string> args{"html"};
        args.insert(args.end(), row.files.begin(), row.files.end());
        args.insert(args.end(), {"-o", "refused.html"});
        const report_tests::Ran run = report_tests::report(folder, args);
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_EQ(run.err.substr(0, std::string(row.says).size()), row.says) << run.err;
        EXPECT_FALSE(folder.holds("refused.html"));
    }
}

}  // namespace
