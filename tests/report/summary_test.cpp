// vorl-suite-report summary: Markdown for a CI job's page, and its limit of 1 MiB.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/report/report_runs.h"

namespace {

using report_tests::failed;
using report_tests::Folder;
using report_tests::passed;

// A row of counts per run, then each run's failing tests with the first line of their
// messages; markup in what the tests wrote is escaped.
TEST(Summary, CountsEachRunAndListsItsFailures) {
    const Folder folder;
    folder.write("linux.json", report_tests::made_results({"linux",
                                                           "2025-01-01T10:00:00Z",
                                                           {{"native_list_empty", passed()},
                                                            {"native_setup", passed()}}}));
    folder.write("windows.json",
                 report_tests::made_results(
                     {"windows | <b>",
                      "2025-01-01T10:05:00Z",
                      {{"native_list_empty", failed("got: *bold* <script>x</script>\nmore")},
                       {"native_setup", passed()},
                       {"native_stop_all", {}}},
                      "failed"}));
    const report_tests::Ran run =
        report_tests::report(folder, {"summary", "linux.json", "windows.json"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(
        run.out,
        "## vorl-suite results\n\n"
        "| Run | Platform | Started | Suite | Result | Tests | Time |\n"
        "|---|---|---|---|---|---|--:|\n"
        "| linux | linux-x86\\_64 | 2025-01-01T10:00:00Z | 0.2.0 (revision abc1234) | ok | 2 "
        "passed; 0 failed; 0 ignored | 1.500 s |\n"
        "| windows \\| &lt;b&gt; | linux-x86\\_64 | 2025-01-01T10:05:00Z | 0.2.0 (revision "
        "abc1234) | FAILED | 1 passed; 1 failed; 0 ignored; 1 did not run | 1.500 s |\n"
        "\n### Failing in windows \\| &lt;b&gt;\n\n"
        "- **native\\_list\\_empty** (failed): got: \\*bold\\* &lt;script&gt;x&lt;/script&gt;\n");
}

// However many tests fail, the summary stays within 1 MiB: it stops at a test and says how
// many it left out.
TEST(Summary, StaysWithinOneMebibyte) {
    const Folder folder;
    report_tests::MadeRun run{"many", "2025-01-01T10:00:00Z", {}, "failed"};
    const std::string message(280, 'm');
    for (int i = 0; i < 6000; ++i) {
        run.tests.push_back({"test_" + std::to_string(i), failed(message), ""});
    }
    folder.write("many.json", report_tests::made_results(run));
    const report_tests::Ran summary = report_tests::report(folder, {"summary", "many.json"});
    ASSERT_EQ(summary.exit_code, 0) << summary.err;
    EXPECT_LE(summary.out.size(), 1024u * 1024u);
    EXPECT_GT(summary.out.size(), 1000u * 1024u);
    const std::size_t listed = [&] {
        std::size_t n = 0;
        for (std::size_t at = summary.out.find("\n- **"); at != std::string::npos;
             at = summary.out.find("\n- **", at + 1)) {
            ++n;
        }
        return n;
    }();
    EXPECT_TRUE(summary.out.ends_with(
        "\n_The summary stops here to stay within 1 MiB: " + std::to_string(6000 - listed) +
        " more failing tests are left out. The HTML page of these results shows everything._\n"))
        << summary.out.substr(summary.out.size() - 300);
}

}  // namespace
