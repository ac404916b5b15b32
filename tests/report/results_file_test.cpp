// The results file of a real run of the suite against the reference tool: what its start says
// of the run, and what it keeps of each test.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/report/report_runs.h"

namespace {

using report_tests::Json;

/// The names of the suite's tests, in byte order, as --list gives them.
std::vector<std::string> all_tests(const report_tests::Folder& folder) {
    const report_tests::Ran listed = report_tests::suite(folder, {"--list", "--format", "terse"});
    std::vector<std::string> names;
    std::size_t start = 0;
    for (std::size_t end = listed.out.find('\n'); end != std::string::npos;
         start = end + 1, end = listed.out.find('\n', start)) {
        names.push_back(listed.out.substr(start, end - start));
    }
    return names;
}

// A shard's start names the run (label, platform, UTC start, tool, suite), the shard and the
// selection it was cut from, the filters, and its own tests with their descriptions; every test
// keeps its transcript, a passing one's too; the JUnit report names the label and platform.
TEST(ResultsFile, NamesARealShardAndKeepsEveryTranscript) {
    const report_tests::Folder folder;
    const report_tests::Ran run =
        report_tests::suite(folder, {"--shard", "2/3", "--skip", "native_live", "--json",
                                     "shard.json", "--junit", "shard.xml", "--label", "ci <arm>"});
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    const std::vector<Json> events = report_tests::events_of(folder.read("shard.json"));
    ASSERT_FALSE(events.empty());
    const Json& start = events.front();
    EXPECT_EQ(start["format"], "1.0");
    EXPECT_EQ(start["label"], "ci <arm>");
    const std::string platform = start["platform"];
    EXPECT_TRUE(platform.starts_with("linux-")) << platform;
    EXPECT_TRUE(std::regex_match(start["started_at"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));
    EXPECT_EQ(start["vorl"], VORL_TOOL);
    EXPECT_EQ(start["suite_version"], SUITE_VERSION);
    EXPECT_EQ(start["shard"], (Json{{"index", 2}, {"count", 3}}));
    EXPECT_EQ(start["filters"],
              (Json{{"include", Json::array()}, {"skip", {"native_live"}}, {"exact", false}}));

    std::vector<std::string> selection;
    for (const std::string& name : all_tests(folder)) {
        if (name.find("native_live") == std::string::npos) selection.push_back(name);
    }
    ASSERT_EQ(selection.size(), 18u);
    EXPECT_EQ(start["selection"], Json(selection));
    std::vector<std::string> share;
    for (std::size_t i = 1; i < selection.size(); i += 3) share.push_back(selection[i]);
    ASSERT_EQ(start["tests"].size(), share.size());
    for (std::size_t i = 0; i < share.size(); ++i) {
        const Json& test = start["tests"][i];
        EXPECT_EQ(test["name"], share[i]);
        EXPECT_EQ(test["file"], "suite/native_vorl.cpp");
        EXPECT_GT(test["description"].get<std::string>().size(), 80u) << test;
    }

    std::size_t results = 0;
    for (const Json& event : events) {
        if (event["type"] != "test" || event["event"] != "ok") continue;
        ++results;
        EXPECT_NE(event["stdout"].get<std::string>().find("$ env "), std::string::npos) << event;
    }
    EXPECT_EQ(results, share.size());
    EXPECT_EQ(events.back()["event"], "ok");

    const std::string junit = folder.read("shard.xml");
    EXPECT_NE(junit.find("<property name=\"label\" value=\"ci &lt;arm&gt;\"/>\n"
                         "      <property name=\"platform\" value=\"" +
                         platform + "\"/>"),
              std::string::npos)
        << junit;
}

// Without --label, the run is named after the tool's file and the platform.
TEST(ResultsFile, DefaultLabelIsTheToolAndThePlatform) {
    const report_tests::Folder folder;
    const report_tests::Ran run =
        report_tests::suite(folder, {"--exact", "native_list_empty", "--json", "one.json"});
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    const Json start = report_tests::events_of(folder.read("one.json")).at(0);
    EXPECT_EQ(start["label"], "vorl (" + start["platform"].get<std::string>() + ")");
}

}  // namespace
