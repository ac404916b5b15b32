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

#include "tests/report_program/hostile_run.h"
#include "tests/report_program/page_reading.h"
#include "tests/report_program/report_runs.h"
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
    support::XmlDocument dom_of(const Folder& folder, std::vector<std::string> files,
                                const std::string& after) {
        files.insert(files.begin(), "html");
        files.insert(files.end(), {"-o", "page.html"});
        const report_tests::Ran written = report_tests::report(folder, files);
        EXPECT_EQ(written.exit_code, 0) << written.err;

        std::filesystem::create_directory(folder.file("tmp"));
        const std::string marker = folder.file("page.html");
        const report_tests::Ran shown =
            report_tests::run_in(folder, PROJECT_ROOT "/scripts/headless-chromium.sh",
                                 {"file://" + folder.file("page.html") + after, "--dump-dom"},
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
    EXPECT_EQ(current, (std::vector<std::string>{"failed=true", "changed=false", "all=false"}));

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

}  // namespace
