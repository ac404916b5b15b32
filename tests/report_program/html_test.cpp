// vorl-suite-report html: the page, parsed with libxml2's HTML parser: its structure for one run
// and for several, the changes against a baseline, and that no byte a tool wrote becomes markup.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/report_program/hostile_run.h"
#include "tests/report_program/page_reading.h"
#include "tests/report_program/report_runs.h"
#include "tests/support/xml_reading.h"

namespace {

using report_tests::by_id;
using report_tests::cells_of;
using report_tests::failed;
using report_tests::find;
using report_tests::Folder;
using report_tests::has_class;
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

// A tool that writes markup, terminal colour codes and bytes that are not UTF-8, and a label
// with a script in it: the page shows all of it as text; no element, attribute or title of
// its own comes of it, and nothing on the page leads off it.
TEST(HtmlPage, HostileOutputStaysText) {
    const Folder folder;
    ASSERT_NO_FATAL_FAILURE(report_tests::write_hostile_results(folder));
    report_tests::expect_hostile_shown_as_text(page_of(folder, {"hostile.json"}));
}

}  // namespace
