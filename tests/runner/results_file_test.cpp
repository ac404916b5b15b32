// --json: the results file, beside whatever the console shows.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "tests/runner/demo_run.h"
#include "tests/runner/json_events.h"

namespace {

using nlohmann::json;

// The file names the run in its start (format, label, platform, UTC start, the shard and the
// selection it was cut from, the filters, the selected tests with their descriptions) and keeps
// every test's output, a passing test's too, even when it is empty; the console's JSON stream
// keeps its own shape.
TEST(ResultsFile, NamesTheRunAndKeepsEveryOutput) {
    const demo::StateDir state;
    const std::string path = state.path() + "/results.json";
    const demo::DemoRun run =
        demo::run_demo_in(state, {"--format", "json", "--json", path, "--test-threads", "1",
                                  "--shard", "2/2", "--skip", "too", "alpha", "order"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const json console_start = demo::events_of(run.out).at(0);
    for (const char* member : {"format", "label", "platform", "started_at", "tests"}) {
        EXPECT_FALSE(console_start.contains(member)) << member;
    }

    const std::vector<json> events = demo::events_of(state.read("results.json"));
    ASSERT_EQ(events.size(), 6u);
    const json& start = events[0];
    EXPECT_EQ(start["format"], "1.0");
    const std::string platform = start["platform"];
    EXPECT_TRUE(std::regex_match(platform, std::regex("[a-z0-9]+-[a-z0-9_]+"))) << platform;
    EXPECT_EQ(start["label"], "runner_demo_suite (" + platform + ")");
    EXPECT_TRUE(std::regex_match(start["started_at"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")))
        << start["started_at"];
    EXPECT_EQ(start["shard"], (json{{"index", 2}, {"count", 2}}));
    EXPECT_EQ(start["selection"],
              (json{"alpha_fails", "alpha_passes", "order_1_slow", "order_2", "order_3"}));
    EXPECT_EQ(start["filters"],
              (json{{"include", {"alpha", "order"}}, {"skip", {"too"}}, {"exact", false}}));
    ASSERT_EQ(start["tests"].size(), 2u);
    EXPECT_EQ(start["tests"][0]["name"], "alpha_passes");
    EXPECT_EQ(start["tests"][0]["description"],
              "Passes, printing one line. \"Quoted\" <text> stays as it is.");
    EXPECT_EQ(start["tests"][1]["name"], "order_2");
    EXPECT_EQ(start["test_count"], 2);

    EXPECT_EQ(events[2]["name"], "alpha_passes");
    EXPECT_EQ(events[2]["stdout"], "passing output\n");
    EXPECT_EQ(events[4]["name"], "order_2");
    EXPECT_EQ(events[4]["stdout"], "");
    EXPECT_EQ(events[5]["event"], "ok");
}

// --label names the run; the console's pretty report is the same as without --json.
TEST(ResultsFile, TakesTheLabelGivenAndLeavesTheConsoleAlone) {
    const demo::StateDir state;
    const std::string path = state.path() + "/results.json";
    const std::vector<std::string> args{"--test-threads", "1", "order_2"};
    std::vector<std::string> with_file = args;
    with_file.insert(with_file.end(), {"--json", path, "--label", "nightly <arm>"});
    const demo::DemoRun run = demo::run_demo_in(state, with_file);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(demo::masked(run.out), demo::masked(demo::run_demo(args).out));
    EXPECT_EQ(demo::events_of(state.read("results.json")).at(0)["label"], "nightly <arm>");
}

// A results file that cannot be written stops the run before any test runs.
TEST(ResultsFile, UnwritablePathRunsNothing) {
    const demo::StateDir state;
    const std::string path = state.path() + "/missing/results.json";
    const demo::DemoRun run = demo::run_demo_in(state, {"--json", path, "order_2"});
    EXPECT_EQ(run.exit_code, 101);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "error: cannot write " + path + ": No such file or directory (os error 2)\n");
}

}  // namespace
