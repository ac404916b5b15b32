// vorl-suite-report's pages in a real browser: headless Chromium opens a page from disk, with
// the network closed to it, in a fresh profile and for a bounded time
// (scripts/headless-chromium.sh), runs the page's script and dumps its DOM, which libxml2 parses:
// the matrix's rows and cells, the status filter the address asks for, the transcripts the cells
// lead to, and a hostile tool's bytes shown as text only.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/report/hostile_run.h"
#include "tests/report/page_reading.h"
#include "tests/report/report_runs.h"
#include "tests/support/process_scan.h"
#include "tests/support/shell_output.h"
#include "tests/support/xml_reading.h"

namespace {

using report_tests::by_id;
using report_tests::cells_of;
using report_tests::failed;
using report_tests::find;
using report_tests::Folder;
using report_tests::passed;
using report_tests::target_of;
using support::attribute_of;
using support::text_of;

/// The probe dom_of adds to a page: the page's policy lets inline scripts run.
constexpr const char* probe = R"(<script>
var grid = document.querySelector(".matrix-scroll");
if (grid) { grid.scrollTop = 300; grid.scrollLeft = 300; }
var seen = document.querySelectorAll(
    "tr.test-row, th.run, td.cell, p.description, .no-match, #failures li, th.test-name, "
    + ".matrix-scroll");
for (var i = 0; i < seen.length; i++) {
  var box = seen[i].getBoundingClientRect();
  seen[i].setAttribute("data-seen", seen[i].getClientRects().length > 0 ? "true" : "false");
  seen[i].setAttribute("data-top", String(Math.round(box.top)));
  seen[i].setAttribute("data-left", String(Math.round(box.left)));
}
</script>)";

class Browser : public testing::Test {
  protected:
    void SetUp() override {
        if (!support::shell_output("command -v chromium").empty()) return;
        // CI installs it (scripts/install-deps.sh --tests): there its absence is a fault.
        const char* ci = std::getenv("CI");
        if (ci != nullptr && std::string(ci) == "true") {
            FAIL() << "chromium is not installed, and CI must check the pages in a browser";
        }
        GTEST_SKIP() << "chromium is not installed (scripts/install-deps.sh --tests installs it)";
    }

    /// Writes the page of the results files `files` into `folder` as page.html, opens it in
    /// Chromium with `after` (a query and a fragment) behind its address, and parses the DOM
    /// the browser holds once the page has loaded and its script has run. Expects no process
    /// of the browser and no profile of it to be left.
    /// With `width`, the window is that many pixels wide, and the page is given a probe: a
    /// script run after the page's own that marks each row, cell, column header, description,
    /// failure and message whether a person sees it (data-seen) and where (data-top, data-left,
    /// in pixels), after scrolling the matrix's grid 300 pixels down and right.
    support::XmlDocument dom_of(const Folder& folder, std::vector<std::string> files,
                                const std::string& after, int width = 0) {
        files.insert(files.begin(), "html");
        files.insert(files.end(), {"-o", "page.html"});
        const report_tests::Ran written = report_tests::report(folder, files);
        EXPECT_EQ(written.exit_code, 0) << written.err;
        std::vector<std::string> options{"--dump-dom"};
        if (width > 0) {
            std::string page = folder.read("page.html");
            page.insert(page.rfind("</body>"), probe);
            folder.write("page.html", page);
            options.push_back("--window-size=" + std::to_string(width) + ",800");
        }

        std::filesystem::create_directory(folder.file("tmp"));
        const std::string marker = folder.file("page.html");
        const report_tests::Ran shown =
            report_tests::run_in(folder, PROJECT_ROOT "/scripts/headless-chromium.sh",
                                 {"file://" + folder.file("page.html") + after, options[0],
                                  width > 0 ? options[1] : "--hide-scrollbars"},
                                 {{"TMPDIR", folder.file("tmp")}, {"VORL_BROWSER_TEST", marker}});
        EXPECT_EQ(shown.exit_code, 0) << shown.err;
        EXPECT_EQ(support::processes_with_env("VORL_BROWSER_TEST=" + marker), std::vector<pid_t>{});
        EXPECT_TRUE(std::filesystem::is_empty(folder.file("tmp")));
        return report_tests::parse_page(shown.out);
    }
};

// Three runs make a matrix of a row per test and a cell per run; the address's ?status=failed is
// in effect once the script has run; the failing cell leads to its transcript, open, with the
// failure and the output; and following a passing cell's link (the address's fragment) opens
// its transcript, which the page leaves closed.
TEST_F(Browser, ShowsTheMatrixWithTheFilterAndTranscripts) {
    const Folder folder;
    const std::vector<std::string> names{"native_list_empty", "native_reply", "native_setup",
                                         "native_stop_all"};
    for (int run = 0; run < 3; ++run) {
        std::vector<report_tests::MadeTest> tests;
        for (const std::string& name : names) tests.push_back({name, passed()});
        if (run == 1) {
            tests[0].result = failed("list empty should exit 0", "$ vorl list\nexit code 1\n");
        }
        folder.write(
            "run-" + std::to_string(run) + ".json",
            report_tests::made_results({"run " + std::to_string(run),
                                        "2025-01-0" + std::to_string(run + 1) + "T10:00:00Z", tests,
                                        run == 1 ? "failed" : "ok"}));
    }
    const support::XmlDocument page =
        dom_of(folder, {"run-0.json", "run-1.json", "run-2.json"}, "?status=failed#r0-t0");
    ASSERT_TRUE(page);

    xmlNode* body = find(page, "body").at(0);
    EXPECT_EQ(attribute_of(body, "data-view"), "matrix");
    EXPECT_EQ(attribute_of(body, "data-filter"), "failed");
    std::vector<std::string> current;
    for (xmlNode* link : find(page, "a", "filter")) {
        current.push_back(attribute_of(link, "data-filter") + '=' +
                          attribute_of(link, "aria-current"));
    }
    // Three runs, no baseline: nothing is "changed", and that filter is not offered.
    EXPECT_EQ(current, (std::vector<std::string>{"failed=true", "all=false"}));

    EXPECT_EQ(find(page, "th", "run").size(), 3u);
    const std::vector<xmlNode*> rows = find(page, "tr", "test-row");
    ASSERT_EQ(rows.size(), names.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(attribute_of(rows[i], "data-test"), names[i]);
        EXPECT_EQ(cells_of(rows[i]).size(), 3u) << names[i];
    }
    EXPECT_EQ(find(page, "td", "cell").size(), 3 * names.size());

    xmlNode* failing = cells_of(rows[0])[1];
    EXPECT_EQ(attribute_of(failing, "data-status"), "failed");
    xmlNode* transcript = target_of(page, failing);
    ASSERT_NE(transcript, nullptr);
    EXPECT_NE(text_of(transcript).find("list empty should exit 0"), std::string::npos);
    EXPECT_NE(text_of(transcript).find("exit code 1"), std::string::npos);
    EXPECT_NE(xmlHasProp(transcript->parent, BAD_CAST "open"), nullptr);

    xmlNode* followed = by_id(page, "r0-t0");
    ASSERT_NE(followed, nullptr);
    EXPECT_NE(xmlHasProp(followed->parent, BAD_CAST "open"), nullptr) << "the link's target";
    ASSERT_NE(by_id(page, "r2-t0"), nullptr);
    EXPECT_EQ(xmlHasProp(by_id(page, "r2-t0")->parent, BAD_CAST "open"), nullptr);
}

// The page of a tool that writes markup, colour codes and bytes that are not UTF-8, once the
// browser has parsed it and run its script: the same text, no element injected, the title
// unchanged.
TEST_F(Browser, ShowsHostileOutputAsText) {
    const Folder folder;
    ASSERT_NO_FATAL_FAILURE(report_tests::write_hostile_results(folder));
    report_tests::expect_hostile_shown_as_text(dom_of(folder, {"hostile.json"}, ""));
}

/// The elements of `page` named `name` with the class `class_name` that a person sees: the
/// value of their `attribute` each.
std::vector<std::string> seen(const support::XmlDocument& page, const std::string& name,
                              const std::string& class_name, const char* attribute) {
    std::vector<std::string> values;
    for (xmlNode* node : find(page, name, class_name)) {
        if (attribute_of(node, "data-seen") == "true")
            values.push_back(attribute_of(node, attribute));
    }
    return values;
}

// What a person sees of a matrix of three runs (one in which nothing fails) after the script
// ran: ?status=failed shows the failing tests alone and drops the column in which nothing fails;
// ?status=changed where there is no baseline shows all; the header row and the test column stay
// in place when the grid scrolls; a page where nothing fails says so under ?status=failed.
TEST_F(Browser, FiltersShowWhatTheySay) {
    const Folder folder;
    const std::vector<std::string> names{"native_list_empty", "native_reply", "native_setup"};
    for (int run = 0; run < 3; ++run) {
        std::vector<report_tests::MadeTest> tests;
        for (const std::string& name : names) tests.push_back({name, passed()});
        if (run > 0) tests[run].result = failed("failed in run " + std::to_string(run));
        folder.write(
            "run-" + std::to_string(run) + ".json",
            report_tests::made_results({"run " + std::to_string(run), "2025-01-01T10:00:00Z", tests,
                                        run > 0 ? "failed" : "ok"}));
    }
    const std::vector<std::string> files{"run-0.json", "run-1.json", "run-2.json"};
    const struct {
        const char* address;
        std::vector<std::string> rows;
        std::vector<std::string> columns;
    } cases[] = {
        {"?status=failed", {"native_reply", "native_setup"}, {"1", "2"}},
        {"?status=changed", names, {"0", "1", "2"}},
        {"", names, {"0", "1", "2"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.address);
        const support::XmlDocument page = dom_of(folder, files, row.address, 1100);
        ASSERT_TRUE(page);
        EXPECT_EQ(seen(page, "tr", "test-row", "data-test"), row.rows);
        EXPECT_EQ(seen(page, "th", "run", "data-run"), row.columns);
        std::vector<std::string> cells = seen(page, "td", "cell", "data-run");
        EXPECT_EQ(cells.size(), row.rows.size() * row.columns.size());
        EXPECT_EQ(seen(page, "p", "no-match", "data-for"), std::vector<std::string>{});
    }

    // A grid that scrolls both ways, scrolled: the headers stay at its top, the test names at its
    // left.
    std::vector<report_tests::MadeTest> tests;
    for (int i = 0; i < 40; ++i) tests.push_back({"test_" + std::to_string(i), passed()});
    std::vector<std::string> many;
    for (int run = 0; run < 8; ++run) {
        many.push_back("many-" + std::to_string(run) + ".json");
        folder.write(many.back(), report_tests::made_results({"run " + std::to_string(run),
                                                              "2025-01-01T10:00:00Z", tests}));
    }
    const support::XmlDocument scrolled = dom_of(folder, many, "", 600);
    ASSERT_TRUE(scrolled);
    xmlNode* grid = find(scrolled, "div", "matrix-scroll").at(0);
    for (xmlNode* heading : find(scrolled, "th", "run")) {
        if (attribute_of(heading, "data-seen") != "true") continue;
        EXPECT_EQ(attribute_of(heading, "data-top"), attribute_of(grid, "data-top"));
    }
    EXPECT_EQ(attribute_of(find(scrolled, "th", "test-name").back(), "data-left"),
              attribute_of(grid, "data-left"));
    EXPECT_NE(attribute_of(find(scrolled, "th", "test-name").front(), "data-top"),
              attribute_of(find(scrolled, "th", "test-name").back(), "data-top"));

    const support::XmlDocument passing = dom_of(folder, {"run-0.json"}, "?status=failed", 1100);
    ASSERT_TRUE(passing);
    EXPECT_EQ(seen(passing, "p", "no-match", "data-for"), std::vector<std::string>{"failed"});
    EXPECT_EQ(seen(passing, "tr", "test-row", "data-test"), std::vector<std::string>{});
}

// At 400 pixels wide, a test's outcome comes before its description, below its name.
TEST_F(Browser, NarrowPageShowsTheOutcomeFirst) {
    const Folder folder;
    folder.write("run.json", report_tests::made_results(
                                 {"run",
                                  "2025-01-01T10:00:00Z",
                                  {{"native_setup", failed("setup should exit 0"),
                                    "A description long enough to take a few lines on a narrow "
                                    "screen, which must not push the outcome out of sight."}},
                                  "failed"}));
    const support::XmlDocument page = dom_of(folder, {"run.json"}, "", 400);
    ASSERT_TRUE(page);
    xmlNode* cell = find(page, "td", "cell").at(0);
    xmlNode* description = find(page, "p", "description").at(0);
    EXPECT_EQ(attribute_of(cell, "data-seen"), "true");
    EXPECT_LT(std::stoi(attribute_of(cell, "data-top")),
              std::stoi(attribute_of(description, "data-top")));
}

}  // namespace
