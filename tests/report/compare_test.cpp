// vorl-suite-report compare: each test in one group, the three forms, and the exit status.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/report/report_runs.h"

namespace {

using report_tests::failed;
using report_tests::Folder;
using report_tests::Json;
using report_tests::passed;

/// Two runs in which each group has one test: old.json and new.json.
void write_runs_to_compare(const Folder& folder) {
    folder.write("old.json",
                 report_tests::made_results(
                     {"old-run",
                      "2025-01-01T10:00:00Z",
                      {{"native_list_empty", passed()},
                       {"native_reply", passed()},
                       {"native_setup", failed("setup should exit 0")},
                       {"native_stop_all", passed()},
                       {"native_stop_nonexistent", failed("stop went wrong\nsecond line")}},
                      "failed"}));
    folder.write("new.json",
                 report_tests::made_results(
                     {"new-run",
                      "2025-01-02T10:00:00Z",
                      {{"native_deliver", failed("deliver should exit 0")},
                       {"native_list_empty", failed("list empty should exit 0")},
                       {"native_setup", passed()},
                       {"native_stop_all", passed()},
                       {"native_stop_nonexistent", failed("stop went wrong\nsecond line")}},
                      "failed"}));
}

// The text form lists both runs, the counts, and each group that is not empty with its tests:
// a changed one with its statuses, a failing one with the first line of its message.
TEST(Compare, TextPutsEachTestInOneGroup) {
    const Folder folder;
    write_runs_to_compare(folder);
    const report_tests::Ran run = report_tests::report(folder, {"compare", "old.json", "new.json"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              "old: old-run, linux-x86_64, started 2025-01-01T10:00:00Z, suite 0.2.0 (revision "
              "abc1234) (old.json)\n"
              "     3 passed; 2 failed; 0 ignored\n"
              "new: new-run, linux-x86_64, started 2025-01-02T10:00:00Z, suite 0.2.0 (revision "
              "abc1234) (new.json)\n"
              "     2 passed; 3 failed; 0 ignored\n"
              "1 newly failing, 1 fixed, 1 still failing, 1 still passing, 1 added, 1 gone\n"
              "\nnewly failing (1):\n"
              "  native_list_empty: passed -> failed: list empty should exit 0\n"
              "\nfixed (1):\n"
              "  native_setup: failed -> passed\n"
              "\nstill failing (1):\n"
              "  native_stop_nonexistent: stop went wrong\n"
              "\nstill passing (1):\n"
              "  native_stop_all\n"
              "\nadded (1):\n"
              "  native_deliver: absent -> failed: deliver should exit 0\n"
              "\ngone (1):\n"
              "  native_reply: passed -> absent\n");
}

// The Markdown form says the same for a pull request, with text that could be markup escaped.
TEST(Compare, MarkdownSaysTheSame) {
    const Folder folder;
    write_runs_to_compare(folder);
    const report_tests::Ran run = report_tests::report(
        folder, {"compare", "old.json", "new.json", "--format", "markdown", "-o", "out.md"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out + run.err, "");
    EXPECT_EQ(
        folder.read("out.md"),
        "### vorl-suite: what changed\n\n"
        "| | Run | Platform | Started | Suite | Tests |\n"
        "|---|---|---|---|---|---|\n"
        "| old | old-run | linux-x86\\_64 | 2025-01-01T10:00:00Z | 0.2.0 (revision abc1234) | 3 "
        "passed; 2 failed; 0 ignored |\n"
        "| new | new-run | linux-x86\\_64 | 2025-01-02T10:00:00Z | 0.2.0 (revision abc1234) | 2 "
        "passed; 3 failed; 0 ignored |\n"
        "\n1 newly failing, 1 fixed, 1 still failing, 1 still passing, 1 added, 1 gone\n"
        "\n#### Newly failing (1)\n\n"
        "- **native\\_list\\_empty**: passed \u2192 failed: list empty should exit 0\n"
        "\n#### Fixed (1)\n\n"
        "- **native\\_setup**: failed \u2192 passed\n"
        "\n#### Still failing (1)\n\n"
        "- **native\\_stop\\_nonexistent**: stop went wrong\n"
        "\n#### Still passing (1)\n\n"
        "- **native\\_stop\\_all**\n"
        "\n#### Added (1)\n\n"
        "- **native\\_deliver**: absent \u2192 failed: deliver should exit 0\n"
        "\n#### Gone (1)\n\n"
        "- **native\\_reply**: passed \u2192 absent\n");
}

// The JSON form gives every test with its group, in the order of the runs' matrix (the older
// run's tests, then what the newer one adds), and the counts of the groups and of each run.
TEST(Compare, JsonGivesEveryTestItsGroup) {
    const Folder folder;
    write_runs_to_compare(folder);
    const report_tests::Ran run =
        report_tests::report(folder, {"compare", "--format=json", "old.json", "new.json"});
    EXPECT_EQ(run.exit_code, 1);
    const Json document = Json::parse(run.out);
    EXPECT_EQ(document["old"]["label"], "old-run");
    EXPECT_EQ(document["counts"]["newly-failing"], 1);
    EXPECT_EQ(document["counts"]["still-passing"], 1);
    std::vector<std::string> groups;
    for (const Json& test : document["tests"]) {
        groups.push_back(test["name"].get<std::string>() + ' ' + test["change"].get<std::string>());
    }
    EXPECT_EQ(groups, (std::vector<std::string>{
                          "native_list_empty newly-failing", "native_reply gone",
                          "native_setup fixed", "native_stop_all still-passing",
                          "native_stop_nonexistent still-failing", "native_deliver added"}));
    EXPECT_EQ(document["tests"][0]["message"], "list empty should exit 0");
    EXPECT_EQ(document["new"]["counts"]["failed"], 3);
    EXPECT_EQ(document["new"]["counts"]["passed"], 2);
}

// The exit status gates on newly failing tests alone: 1 when there is one, else 0, however
// many tests still fail.
TEST(Compare, ExitsWithOneOnlyWhenATestNewlyFails) {
    const Folder folder;
    write_runs_to_compare(folder);
    const struct {
        const char* older;
        const char* newer;
        int status;
    } cases[] = {{"old.json", "new.json", 1},
                 {"new.json", "old.json", 1},
                 {"new.json", "new.json", 0},
                 {"old.json", "old.json", 0}};
    for (const auto& row : cases) {
        EXPECT_EQ(report_tests::report(folder, {"compare", row.older, row.newer}).exit_code,
                  row.status)
            << row.older << " " << row.newer;
    }
}

}  // namespace
