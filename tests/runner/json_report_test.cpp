// The JSON event stream, parsed line by line with a real JSON parser.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/runner/demo_run.h"
#include "tests/runner/json_events.h"
#include "tests/runner/replacement_character.h"

namespace {

using nlohmann::json;

/// "type/event/name" of each event, to compare the order of a stream at a glance.
std::vector<std::string> outline(const std::vector<json>& events) {
    std::vector<std::string> lines;
    lines.reserve(events.size());
    for (const json& event : events) {
        lines.push_back(event.value("type", "?") + '/' + event.value("event", "?") +
                        (event.contains("name") ? '/' + event["name"].get<std::string>() : ""));
    }
    return lines;
}

using runner_tests::fffd;

// Standard output holds only JSON lines: the suite's start, each test's start and result,
// and the suite's end, in that order, with the counts, times and captured output of failures
// (whatever bytes they printed).
TEST(JsonReport, CarriesTheEventsInOrder) {
    const demo::DemoRun run = demo::run_demo({"--format", "json", "--test-threads", "1", "alpha_f",
                                              "bad_bytes", "ignored_with", "order_2"});
    EXPECT_EQ(run.exit_code, 101);
    EXPECT_EQ(run.err, "");
    const std::vector<json> events = demo::events_of(run.out);
    EXPECT_EQ(outline(events),
              (std::vector<std::string>{
                  "suite/started", "test/started/alpha_fails", "test/failed/alpha_fails",
                  "test/started/bad_bytes_fails", "test/failed/bad_bytes_fails",
                  "test/started/ignored_with_reason", "test/ignored/ignored_with_reason",
                  "test/started/order_2", "test/ok/order_2", "suite/failed"}));
    ASSERT_EQ(events.size(), 10u);
    EXPECT_EQ(events[0]["test_count"], 4);
    EXPECT_EQ(events[2]["stdout"].get<std::string>().find("alpha output\nthread 'alpha_fails' "
                                                          "failed at tests/runner/demo_suite.cpp:"),
              0u)
        << events[2];
    EXPECT_NE(events[2]["stdout"].get<std::string>().find("alpha went wrong\n"), std::string::npos);
    const std::string bad = events[4]["stdout"];
    EXPECT_NE(bad.find("printed \xC3\xA9 " + fffd + " <out>\n"), std::string::npos) << bad;
    EXPECT_NE(bad.find("bytes " + fffd + fffd + " <tag> & \"quoted\" \x01 end"), std::string::npos)
        << bad;
    EXPECT_EQ(events[6]["reason"], "not today");
    EXPECT_TRUE(events[8]["exec_time"].is_number());
    EXPECT_FALSE(events[8].contains("stdout"));
    const json& end = events[9];
    EXPECT_EQ(end["passed"], 1);
    EXPECT_EQ(end["failed"], 2);
    EXPECT_EQ(end["ignored"], 1);
    EXPECT_EQ(end["measured"], 0);
    EXPECT_EQ(end["filtered_out"], 14);
    EXPECT_TRUE(end["exec_time"].is_number());
}

// A retried test that passes is ok and flaky, with its failed tries; an expected failure is a
// failure marked as expected, with its message, and counted as such, not as ignored; an
// extension's property is a member of the suite's start.
TEST(JsonReport, MarksFlakyTestsExpectedFailuresAndProperties) {
    const demo::StateDir state;
    const std::string list = state.path() + "/expected.txt";
    std::ofstream(list) << "alpha_fails\n";
    const demo::DemoRun run = demo::run_demo_in(
        state,
        {"--format=json", "--test-threads", "1", "--retries", "1", "--expected-failures", list,
         "--demo-tool", "/opt/tool", "alpha", "flaky"},
        {{"DEMO_REGISTRY", "more"}});
    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_EQ(run.err, "demo tool: /opt/tool\n");
    const std::vector<json> events = demo::events_of(run.out);
    EXPECT_EQ(outline(events),
              (std::vector<std::string>{"suite/started", "test/started/alpha_fails",
                                        "test/failed/alpha_fails", "test/started/flaky_once",
                                        "test/ok/flaky_once", "suite/ok"}));
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0]["demo_tool"], "/opt/tool");
    EXPECT_EQ(events[2]["expected"], true);
    EXPECT_EQ(events[2]["message"], "alpha went wrong");
    EXPECT_NE(events[2]["stdout"].get<std::string>().find("alpha went wrong"), std::string::npos);
    EXPECT_EQ(events[4]["flaky"], true);
    EXPECT_EQ(events[4]["try"], 2);
    ASSERT_EQ(events[4]["failed_tries"].size(), 1u);
    EXPECT_EQ(events[4]["failed_tries"][0]["message"], "first try fails");
    EXPECT_EQ(events[4]["failed_tries"][0]["stdout"].get<std::string>().find("first try output\n"),
              0u);
    EXPECT_EQ(events[5]["flaky"], 1);
    EXPECT_EQ(events[5]["ignored"], 0);
    EXPECT_EQ(events[5]["failed"], 0);
    EXPECT_EQ(events[5]["expected_failures"], 1);
}

// With --fail-fast no test starts after the failure.
TEST(JsonReport, FailFastStartsNothingAfterTheFailure) {
    const demo::DemoRun run = demo::run_demo(
        {"--format", "json", "--test-threads", "1", "--fail-fast", "alpha", "order"});
    const std::vector<json> events = demo::events_of(run.out);
    EXPECT_EQ(outline(events),
              (std::vector<std::string>{"suite/started", "test/started/alpha_fails",
                                        "test/failed/alpha_fails", "suite/failed"}));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back()["not_run"], 5);
}

}  // namespace
