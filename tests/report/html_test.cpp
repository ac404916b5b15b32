// vorl-suite-report html: the page, parsed with libxml2's HTML parser: its structure for one run
// and for several, the changes against a baseline, and that no byte a tool wrote becomes markup.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/report/hostile_run.h"
#include "tests/report/page_reading.h"
#include "tests/report/report_runs.h"
#include "tests/support/xml_reading.h"

namespace {

using report_tests::by_id;
using report_tests::cells_of;
using report_tests::failed;
using report_tests::find;
using report_tests::first;
using report_tests::Folder;
using report_tests::has_class;
using report_tests::Json;
using report_tests::name_of;
using report_tests::passed;
using report_tests::target_of;
using support::attribute_of;
using support::text_of;

/// Writes the page of `args` (an html command line without -o) and parses it.
support::XmlDocument page_of(const Folder& folder, std::vector<std::string> args) {
    args.insert(args.begin(), "html");
    args.insert(args.end(), {"-o", "page.html"});
    const report_tests::Ran run = report_tests::report(folder, args);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    return report_tests::parse_page(folder.read("page.html"));
}

void write_two_runs(const Folder& folder) {
    folder.write("old.json",
                 report_tests::made_results({"old-run",
                                             "2025-01-01T10:00:00Z",
                                             {{"native_list_empty", passed()},
                                              {"native_reply", passed()},
                                              {"native_setup", failed("setup should exit 0")},
                                              {"native_stop_all", passed()}},
                                             "failed"}));
    folder.write("new.json", report_tests::made_results(
                                 {"new-run",
                                  "2025-01-02T10:00:00Z",
                                  {{"native_deliver", passed()},
                                   {"native_list_empty", failed("list empty should exit 0",
                                                                "$ vorl list\nexit code 1\n")},
                                   {"native_setup", passed()},
                                   {"native_stop_all", passed()}},
                                  "failed"}));
}

// One run: a row per test with its outcome, time, tries and failure; each outcome cell leads to
// the test's transcript, open when it failed; each test has its description beside it; the
// filter links keep the status in the address.
TEST(HtmlPage, OneRunShowsEachTestAndItsTranscript) {
    const Folder folder;
    folder.write("run.json",
                 report_tests::made_results(
                     {"one-run",
                      "2025-01-01T10:00:00Z",
                      {{"native_list_empty", passed("$ vorl list\nNo vorls.\n"), "Lists nothing."},
                       {"native_setup", failed("setup should exit 0", "$ vorl setup testid\n")},
                       {"native_stop_all", {}}},
                      "failed"}));
    const support::XmlDocument page = page_of(folder, {"run.json"});
    ASSERT_TRUE(page);
    EXPECT_EQ(attribute_of(find(page, "body").at(0), "data-view"), "single");
    xmlNode* table = by_id(page, "results");
    ASSERT_NE(table, nullptr);
    const std::vector<xmlNode*> rows = find(page, "tr", "test-row");
    ASSERT_EQ(rows.size(), 3u);
    const struct {
        const char* name;
        const char* status;
        const char* failed;
        const char* printed;
    } expected[] = {{"native_list_empty", "passed", "false", "No vorls."},
                    {"native_setup", "failed", "true", "$ vorl setup testid"},
                    {"native_stop_all", "not-run", "false", ""}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(attribute_of(rows[i], "data-test"), expected[i].name);
        EXPECT_EQ(attribute_of(rows[i], "data-failed"), expected[i].failed);
        const std::vector<xmlNode*> cells = cells_of(rows[i]);
        ASSERT_EQ(cells.size(), 1u);
        EXPECT_EQ(attribute_of(cells[0], "data-status"), expected[i].status);
        xmlNode* transcript = target_of(page, cells[0]);
        ASSERT_NE(transcript, nullptr);
        EXPECT_TRUE(has_class(transcript, "transcript-body"));
        EXPECT_NE(text_of(transcript).find(expected[i].printed), std::string::npos);
        xmlNode* details = transcript->parent;
        EXPECT_EQ(name_of(details), "details");
        EXPECT_EQ(xmlHasProp(details, BAD_CAST "open") != nullptr, expected[i].failed[0] == 't');
    }
    EXPECT_NE(text_of(rows[0]).find("Lists nothing."), std::string::npos);
    EXPECT_NE(text_of(rows[1]).find("setup should exit 0"), std::string::npos);
    EXPECT_NE(text_of(rows[1]).find("suite/native_vorl.cpp:80:5"), std::string::npos);
    EXPECT_EQ(by_id(page, "change-summary"), nullptr);

    ASSERT_NE(by_id(page, "status-filter"), nullptr);
    std::vector<std::string> filters;
    for (xmlNode* link : find(page, "a", "filter")) {
        filters.push_back(attribute_of(link, "data-filter") + ' ' + attribute_of(link, "href"));
    }
    // Without a baseline nothing is changed: the filter is not offered.
    EXPECT_EQ(filters, (std::vector<std::string>{"failed ?status=failed", "all ?status=all"}));
}

// Two runs: a matrix of tests by runs, every test any run holds once; a cell per test and run,
// each leading to that test's transcript in that run; the second run compared with the first:
// the cells newly failing or fixed stand out, and the top counts them.
TEST(HtmlPage, TwoRunsMakeAMatrixWithTheirChanges) {
    const Folder folder;
    write_two_runs(folder);
    const support::XmlDocument page = page_of(folder, {"old.json", "new.json"});
    ASSERT_TRUE(page);
    EXPECT_EQ(attribute_of(find(page, "body").at(0), "data-view"), "matrix");
    const std::vector<xmlNode*> headings = find(page, "th", "run");
    ASSERT_EQ(headings.size(), 2u);
    EXPECT_EQ(attribute_of(headings[0], "data-baseline"), "true");
    EXPECT_NE(text_of(headings[1]).find("new-run"), std::string::npos);
    EXPECT_NE(text_of(headings[1]).find("3 passed, 1 failed"), std::string::npos);

    xmlNode* summary = by_id(page, "change-summary");
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(text_of(summary), "1 newly failing result in 1 test, 1 fixed result in 1 test");

    const std::vector<xmlNode*> rows = find(page, "tr", "test-row");
    const struct {
        const char* name;
        const char* statuses;
        const char* changes;
        const char* changed;
        const char* passes;
    } expected[] = {
        {"native_list_empty", "passed failed", "none newly-failing", "true", "passes in 1 of 2"},
        {"native_reply", "passed absent", "none none", "false", "passes in 1 of 1"},
        {"native_setup", "failed passed", "none fixed", "true", "passes in 1 of 2"},
        {"native_stop_all", "passed passed", "none none", "false", "passes in 2 of 2"},
        {"native_deliver", "absent passed", "none none", "false", "passes in 1 of 1"},
    };
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(attribute_of(rows[i], "data-test"), expected[i].name);
        EXPECT_EQ(attribute_of(rows[i], "data-changed"), expected[i].changed);
        const std::vector<xmlNode*> cells = cells_of(rows[i]);
        ASSERT_EQ(cells.size(), 2u);
        std::string statuses;
        std::string changes;
        for (xmlNode* cell : cells) {
            statuses += (statuses.empty() ? "" : " ") + attribute_of(cell, "data-status");
            changes += (changes.empty() ? "" : " ") + attribute_of(cell, "data-change");
            // A run that holds the test links to its transcript there; one that does not, nowhere.
            xmlNode* transcript = target_of(page, cell);
            EXPECT_EQ(transcript != nullptr, attribute_of(cell, "data-status") != "absent");
            if (transcript != nullptr) {
                EXPECT_EQ(attribute_of(transcript->parent, "data-run"),
                          attribute_of(cell, "data-run"));
            }
        }
        EXPECT_EQ(statuses, expected[i].statuses);
        EXPECT_EQ(changes, expected[i].changes);
        EXPECT_NE(text_of(rows[i]).find(expected[i].passes), std::string::npos);
    }
    // The failing cell of the newer run leads to that run's transcript of the test.
    EXPECT_NE(text_of(target_of(page, cells_of(rows[0])[1])).find("exit code 1"),
              std::string::npos);
    EXPECT_NE(text_of(cells_of(rows[0])[1]).find("newly failing"), std::string::npos);
}

// With --baseline, every other run is compared with it, and it stands first, and the counts say
// how many results and how many tests changed; without a baseline, three runs are not compared
// with one another, and nothing is changed.
TEST(HtmlPage, ComparesWithTheBaselineGiven) {
    const Folder folder;
    write_two_runs(folder);
    std::string newer = folder.read("new.json");
    newer.replace(newer.find("\"new-run\""), 9, "\"newer-run\"");
    folder.write("newer.json", newer);
    const support::XmlDocument compared =
        page_of(folder, {"new.json", "newer.json", "--baseline", "old.json"});
    ASSERT_TRUE(compared);
    ASSERT_EQ(find(compared, "th", "run").size(), 3u);
    EXPECT_NE(text_of(find(compared, "th", "run")[0]).find("old-run"), std::string::npos);
    ASSERT_NE(by_id(compared, "change-summary"), nullptr);
    EXPECT_EQ(text_of(by_id(compared, "change-summary")),
              "2 newly failing results in 1 test, 2 fixed results in 1 test");

    const support::XmlDocument uncompared = page_of(folder, {"old.json", "new.json", "newer.json"});
    ASSERT_TRUE(uncompared);
    EXPECT_EQ(by_id(uncompared, "change-summary"), nullptr);
    std::vector<std::string> changed;
    for (xmlNode* row : find(uncompared, "tr", "test-row")) {
        if (attribute_of(row, "data-changed") == "true")
            changed.push_back(attribute_of(row, "data-test"));
    }
    EXPECT_EQ(changed, std::vector<std::string>{});
    EXPECT_EQ(find(uncompared, "a", "filter").size(), 2u) << "failed and all, no changed";
}

/// The texts of the elements of `page` named `name` with the class `class_name`, in order.
std::vector<std::string> texts_of(const support::XmlDocument& page, const std::string& name,
                                  const std::string& class_name) {
    std::vector<std::string> texts;
    for (xmlNode* node : find(page, name, class_name)) texts.push_back(text_of(node));
    return texts;
}

/// Three runs of three platforms, against the first as the baseline: one test newly fails on
/// two of them with a long message, another on one.
void write_three_platforms(const Folder& folder) {
    const std::string long_message =
        "stop_all stderr should contain 'STOPPED:all', got: a line far longer than a cell shows "
        "it\nand a second line";
    const char* platforms[] = {"linux", "windows", "macos"};
    for (int i = 0; i < 3; ++i) {
        std::vector<report_tests::MadeTest> tests{{"native_list_empty", passed()},
                                                  {"native_stop_all", passed()},
                                                  {"native_setup", passed()}};
        if (i > 0) tests[1].result = failed(long_message);
        if (i == 2) tests[2].result = failed("setup should exit 0");
        folder.write(
            std::string(platforms[i]) + ".json",
            report_tests::made_results({std::string("vorl 1.4 (") + platforms[i] + ")",
                                        "2025-01-01T10:00:00Z", tests, i > 0 ? "failed" : "ok"}));
    }
}

// A matrix reads at many runs: the title names the runs by what their labels share; a column's
// header is its label and counts (the tool, suite and date are in its title and the section of
// runs); the failures are listed at the top, each test once with the runs it fails in, each a
// link to its transcript; a failing cell shows the first line of its message, shortened, and the
// whole in its title; the counts say how many results and how many tests changed.
TEST(HtmlPage, MatrixReadsAtAGlance) {
    const Folder folder;
    write_three_platforms(folder);
    const support::XmlDocument page =
        page_of(folder, {"windows.json", "macos.json", "--baseline", "linux.json"});
    ASSERT_TRUE(page);
    EXPECT_EQ(text_of(find(page, "title").at(0)), "3 runs: vorl 1.4 \u2014 vorl-suite results");
    const std::vector<xmlNode*> headings = find(page, "th", "run");
    ASSERT_EQ(headings.size(), 3u);
    EXPECT_EQ(text_of(headings[1]), "vorl 1.4 (windows)2 passed, 1 failed, 0 ignored");
    EXPECT_EQ(attribute_of(headings[1], "title"),
              "linux-x86_64, /usr/bin/vorl, suite 0.2.0 (revision abc1234), started "
              "2025-01-01T10:00:00Z");
    EXPECT_EQ(find(page, "tr", "run-row").size(), 3u);
    EXPECT_EQ(text_of(by_id(page, "change-summary")),
              "3 newly failing results in 2 tests, 0 fixed results in 0 tests");

    xmlNode* failures = by_id(page, "failures");
    ASSERT_NE(failures, nullptr);
    std::vector<std::string> items;
    for (xmlNode* item : find(page, "li")) {
        if (attribute_of(item, "data-test").empty()) continue;
        std::string line = text_of(item);
        for (xmlNode* link = first(item, "a"); link != nullptr; link = link->next) {
            if (name_of(link) == "a") line += " " + attribute_of(link, "href");
        }
        items.push_back(line);
    }
    EXPECT_EQ(items,
              (std::vector<std::string>{
                  "native_stop_all fails in 2 runs: vorl 1.4 (windows), vorl 1.4 (macos): stop_all "
                  "stderr should contain 'STOPPED:all', got: a line far longer than a cell "
                  "shows it #test-1 #r1-t1 #r2-t1",
                  "native_setup fails in 1 run: vorl 1.4 (macos): setup should exit 0 #test-2 "
                  "#r2-t2"}));

    xmlNode* cell = cells_of(find(page, "tr", "test-row").at(1))[1];
    EXPECT_EQ(texts_of(page, "span", "cell-message").at(0),
              "stop_all stderr should contain 'STOPPED:all', got: a line fa\u2026");
    EXPECT_EQ(attribute_of(cell, "title"),
              "stop_all stderr should contain 'STOPPED:all', got: a line far longer than a cell "
              "shows it\nand a second line");
}

// Runs of one label are one tool's history, whatever order they are given in: one column, shown
// by the newest run, in which each test has a strip of its outcomes oldest first, each leading to
// its transcript, and since when its state holds. A test whose verdict flips between runs of the
// same tool and suite is flaky across runs; one that changed with the suite's revision is not.
// A run of another label stays a column of its own.
TEST(HtmlPage, RunsOfOneLabelAreItsHistory) {
    const Folder folder;
    // Per run, oldest first: its suite revision, and native_setup's and native_reply's verdicts.
    const struct {
        const char* revision;
        bool setup_passes;
        bool reply_passes;
    } history[] = {{"abc1234", true, true},
                   {"abc1234", true, true},
                   {"def5678", false, false},
                   {"def5678", false, true},
                   {"def5678", false, false}};
    std::vector<std::string> files;
    for (int i = 4; i >= 0; --i) {
        const std::string name = "nightly-" + std::to_string(i + 1) + ".json";
        const std::string made = report_tests::made_results(
            {"nightly",
             "2026-11-0" + std::to_string(i + 1) + "T02:00:00Z",
             {{"native_setup", history[i].setup_passes ? passed() : failed("setup failed")},
              {"native_reply", history[i].reply_passes ? passed() : failed("reply failed")}},
             "failed"});
        folder.write(name, report_tests::with_start(made, [&](Json& start) {
                         start["suite_revision"] = history[i].revision;
                     }));
        files.push_back(name);
    }
    folder.write("other.json", report_tests::made_results(
                                   {"other",
                                    "2026-11-02T02:00:00Z",
                                    {{"native_setup", passed()}, {"native_reply", passed()}}}));
    files.insert(files.begin() + 2, "other.json");
    const support::XmlDocument page = page_of(folder, files);
    ASSERT_TRUE(page);

    const std::vector<xmlNode*> headings = find(page, "th", "run");
    ASSERT_EQ(headings.size(), 2u);
    EXPECT_EQ(texts_of(page, "span", "run-history"),
              std::vector<std::string>{"5 runs, the newest 2026-11-05"});
    const std::vector<xmlNode*> rows = find(page, "tr", "test-row");
    ASSERT_EQ(rows.size(), 2u);
    const struct {
        const char* test;
        const char* strip;
        const char* since;
        const char* flaky;
    } expected[] = {
        {"native_setup", "passed passed failed failed failed",
         "failing since 2026-11-03 (run 3 of 5)", ""},
        {"native_reply", "passed passed failed passed failed",
         "failing since 2026-11-05 (run 5 of 5)", "true"},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].test);
        EXPECT_EQ(attribute_of(rows[i], "data-test"), expected[i].test);
        xmlNode* cell = cells_of(rows[i])[0];
        std::string strip;
        std::vector<std::string> dates;
        for (xmlNode* mark : report_tests::elements_below(cell, "mark")) {
            strip += (strip.empty() ? "" : " ") + attribute_of(mark, "data-status");
            xmlNode* transcript = by_id(page, attribute_of(mark, "href").substr(1));
            ASSERT_NE(transcript, nullptr);
            dates.push_back(text_of(first(transcript->parent, "summary")).substr(9, 10));
        }
        EXPECT_EQ(strip, expected[i].strip);
        EXPECT_EQ(dates, (std::vector<std::string>{"2026-11-01", "2026-11-02", "2026-11-03",
                                                   "2026-11-04", "2026-11-05"}));
        EXPECT_EQ(texts_of(page, "span", "since").at(i), expected[i].since);
        EXPECT_EQ(attribute_of(cell, "data-flaky-across"), expected[i].flaky);
        EXPECT_EQ(attribute_of(cells_of(rows[i])[1], "data-status"), "passed") << "the other label";
    }
}

// --source-url makes each test's FILE:LINE a link into the suite's sources; a file that would
// climb out of them gets no link, and an address that is not http or https is refused.
TEST(HtmlPage, SourceUrlLinksEachTestToItsDefinition) {
    const Folder folder;
    const std::string made = report_tests::made_results(
        {"run", "2025-01-01T10:00:00Z", {{"native_setup", passed()}, {"native_reply", passed()}}});
    folder.write("run.json", report_tests::with_start(made, [](Json& start) {
                     start["tests"][1]["file"] = "../../etc/passwd";
                 }));
    const support::XmlDocument page =
        page_of(folder, {"run.json", "--source-url", "https://example.org/vorl/blob/abc1234/"});
    ASSERT_TRUE(page);
    std::vector<std::string> sources;
    for (xmlNode* source : find(page, "", "source")) {
        sources.push_back(name_of(source) + " " + attribute_of(source, "href") + " " +
                          text_of(source));
    }
    EXPECT_EQ(sources, (std::vector<std::string>{
                           "a https://example.org/vorl/blob/abc1234/suite/native_vorl.cpp#L1 "
                           "suite/native_vorl.cpp:1",
                           "span  ../../etc/passwd:1"}));
    for (const char* url : {"javascript:alert(1)//", "file:///etc/", "example.org/"}) {
        const report_tests::Ran refused =
            report_tests::report(folder, {"html", "run.json", "-o", "x.html", "--source-url", url});
        EXPECT_EQ(refused.exit_code, 2) << url;
        EXPECT_NE(refused.err.find("for --source-url: expected an http:// or https:// address"),
                  std::string::npos)
            << refused.err;
    }
}

// A tool that writes markup, terminal colour codes and bytes that are not UTF-8, and a label
// with a script in it: the page shows all of it as text; no element, attribute or title of
// its own comes of it, and nothing on the page leads off it.
TEST(HtmlPage, HostileOutputStaysText) {
    const Folder folder;
    ASSERT_NO_FATAL_FAILURE(report_tests::write_hostile_results(folder));
    report_tests::expect_hostile_shown_as_text(page_of(folder, {"hostile.json"}));
}

}  // namespace
