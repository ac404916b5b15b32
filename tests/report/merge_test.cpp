// vorl-suite-report merge: real shards joined into the run they came from, and every way a set
// of files can fail to prove a run complete refused, naming the files, with nothing written.

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "tests/report/report_runs.h"

namespace {

using report_tests::Folder;
using report_tests::Json;

/// Every time attribute of a JUnit report masked.
std::string without_times(const std::string& xml) {
    return std::regex_replace(xml, std::regex(R"(time="[0-9.]+")"), "time=\"T\"");
}

// The three shards of a run, merged, hold what one unsharded run of the same selection holds:
// the same tests in the same order with the same verdicts and counts, and the same JUnit report
// but for the times.
TEST(Merge, RealShardsMakeTheUnshardedRun) {
    const Folder folder;
    for (const char* shard : {"1/3", "2/3", "3/3"}) {
        const std::string name = std::string("shard-") + shard[0] + ".json";
        ASSERT_EQ(report_tests::suite(folder, {"--shard", shard, "--json", name, "-q"}).exit_code,
                  0);
    }
    ASSERT_EQ(report_tests::suite(folder, {"--json", "whole.json", "--junit", "whole.xml", "-q"})
                  .exit_code,
              0);
    const report_tests::Ran merged =
        report_tests::report(folder, {"merge", "shard-3.json", "shard-1.json", "shard-2.json", "-o",
                                      "merged.json", "--junit", "merged.xml"});
    ASSERT_EQ(merged.exit_code, 0) << merged.err;
    EXPECT_EQ(merged.out + merged.err, "");

    const std::vector<Json> joined = report_tests::events_of(folder.read("merged.json"));
    const std::vector<Json> whole = report_tests::events_of(folder.read("whole.json"));
    const Json& start = joined.front();
    EXPECT_EQ(start["shard"], (Json{{"index", 1}, {"count", 1}}));
    EXPECT_EQ(start["selection"], whole.front()["selection"]);
    EXPECT_EQ(start["tests"], whole.front()["tests"]);
    EXPECT_EQ(start["test_count"], 22);
    ASSERT_EQ(start["merged_from"].size(), 3u);
    EXPECT_EQ(start["merged_from"][2]["index"], 3);

    EXPECT_EQ(report_tests::verdicts_of(joined), report_tests::verdicts_of(whole));
    for (const char* count : {"passed", "failed", "ignored", "filtered_out", "not_run", "flaky"}) {
        EXPECT_EQ(joined.back()[count], whole.back()[count]) << count;
    }
    EXPECT_EQ(joined.back()["event"], "ok");
    EXPECT_EQ(without_times(folder.read("merged.xml")), without_times(folder.read("whole.xml")));
}

// A shard whose test printed far more than a page shows (as a results file from elsewhere may
// hold): the merged file holds the test's events as the shard wrote them, byte for byte, and
// the page of the merged run shows the output's two ends.
TEST(Merge, KeepsAHugeOutputWhole) {
    const Folder folder;
    const std::vector<std::string> selection{"native_list_empty", "native_setup"};
    for (const char* shard : {"1/2", "2/2"}) {
        std::vector<std::string> args = selection;
        args.insert(args.end(),
                    {"--shard", shard, "--json", std::string("shard-") + shard[0] + ".json"});
        ASSERT_EQ(report_tests::suite(folder, args).exit_code, 0);
    }
    std::string huge;
    for (int i = 0; i < 20000; ++i) huge += "line \"" + std::to_string(i) + "\" \x1b[0m \u00e9\n";
    std::vector<Json> events = report_tests::events_of(folder.read("shard-2.json"));
    std::string result_line;
    for (Json& event : events) {
        if (event.value("name", "") == "native_setup" && event.value("event", "") == "ok") {
            event["stdout"] = huge;
            result_line = event.dump();
        }
    }
    ASSERT_FALSE(result_line.empty());
    folder.write("huge-2.json", report_tests::text_of(events));

    const report_tests::Ran merged =
        report_tests::report(folder, {"merge", "shard-1.json", "huge-2.json", "-o", "merged.json"});
    ASSERT_EQ(merged.exit_code, 0) << merged.err;
    EXPECT_NE(folder.read("merged.json").find("\n" + result_line + "\n"), std::string::npos);

    ASSERT_EQ(report_tests::report(folder, {"html", "merged.json", "-o", "page.html"}).exit_code,
              0);
    const std::string page = folder.read("page.html");
    EXPECT_NE(page.find("line &quot;0&quot; \\x1b[0m \u00e9\nline &quot;1&quot;"),
              std::string::npos);
    EXPECT_NE(page.find(" bytes left out ...]\n"), std::string::npos);
    EXPECT_NE(page.find("line &quot;19999&quot; \\x1b[0m \u00e9\n"), std::string::npos);
    EXPECT_LT(page.size(), 300'000u);
}

/// A set of files merge must refuse, how to make them from two good shards, and what the
/// refusal must say.
struct Refusal {
    const char* what;
    /// Writes the row's files into the folder (which holds shard-1.json and shard-2.json) and
    /// returns the files to merge.
    std::function<std::vector<std::string>(const Folder&)> files;
    std::vector<std::string> says;
};

/// The events of `name` in `folder`, changed by `change` and written as `as`.
std::string edited(const Folder& folder, const std::string& name, const std::string& as,
                   const std::function<void(std::vector<Json>&)>& change) {
    std::vector<Json> events = report_tests::events_of(folder.read(name));
    change(events);
    folder.write(as, report_tests::text_of(events));
    return as;
}

const std::vector<std::string> shard_selection{"native_list_empty", "native_setup", "native_stop"};

const std::vector<Refusal> refusals{
    {"a missing shard",
     [](const Folder&) { return std::vector<std::string>{"shard-1.json"}; },
     {"shard 2 of 2 is missing: the files given hold 1/2 in shard-1.json"}},
    {"a shard given twice",
     [](const Folder& folder) {
         folder.write("again.json", folder.read("shard-1.json"));
         return std::vector<std::string>{"shard-1.json", "again.json", "shard-2.json"};
     },
     {"shard-1.json and again.json are both shard 1/2"}},
    {"a test in two shards",
     [](const Folder& folder) {
         // The second shard claims the first shard's first test too, events and all.
         const std::vector<Json> first = report_tests::events_of(folder.read("shard-1.json"));
         const std::string taken = first[0]["tests"][0]["name"];
         return std::vector<std::string>{
             "shard-1.json", edited(folder, "shard-2.json", "twice.json", [&](auto& events) {
                 events[0]["tests"].push_back(first[0]["tests"][0]);
                 for (const Json& event : first) {
                     if (event.value("name", "") == taken) {
                         events.insert(events.end() - 1, event);
                     }
                 }
             })};
     },
     {"native_list_empty appears in both shard-1.json and twice.json"}},
    {"shards of different selections",
     [](const Folder& folder) {
         std::vector<std::string> args = shard_selection;
         args.insert(args.end(), {"native_reply", "--shard", "2/2", "--json", "other.json"});
         EXPECT_EQ(report_tests::suite(folder, args).exit_code, 0);
         return std::vector<std::string>{"shard-1.json", "other.json"};
     },
     {"shard-1.json and other.json were cut from different selections of tests"}},
    {"shards of different suite revisions",
     [](const Folder& folder) {
         return std::vector<std::string>{
             "shard-1.json", edited(folder, "shard-2.json", "older.json",
                                    [](auto& events) { events[0]["suite_revision"] = "0ld0ld0"; })};
     },
     {"shard-1.json and older.json were made by different suite revisions", "0ld0ld0"}},
    {"a file cut short in a line, as a killed job leaves it",
     [](const Folder& folder) {
         const std::string text = folder.read("shard-2.json");
         std::size_t cut = 0;
         for (int line = 0; line < 3; ++line) cut = text.find('\n', cut) + 1;
         folder.write("killed.json", text.substr(0, cut + 10));
         return std::vector<std::string>{"shard-1.json", "killed.json"};
     },
     {"killed.json:4: the line is cut short"}},
    {"a file cut short in an output longer than the reader keeps",
     [](const Folder& folder) {
         const std::string text = edited(folder, "shard-2.json", "long.json", [](auto& events) {
             events[events.size() - 2]["stdout"] = std::string(500'000, 'x');
         });
         const std::string written = folder.read(text);
         folder.write("killed.json", written.substr(0, written.find(std::string(400'000, 'x'))));
         return std::vector<std::string>{"shard-1.json", "killed.json"};
     },
     {"killed.json:", ": the line is cut short"}},
    {"a file whose run never ended",
     [](const Folder& folder) {
         const std::string text = folder.read("shard-2.json");
         folder.write("endless.json", text.substr(0, text.rfind('\n', text.size() - 2) + 1));
         return std::vector<std::string>{"shard-1.json", "endless.json"};
     },
     {"endless.json is cut short after line", "the run's end is missing"}},
    {"the console's JSON stream, which is no results file",
     [](const Folder& folder) {
         std::vector<std::string> args = shard_selection;
         args.insert(args.end(), {"--shard", "2/2", "--format", "json"});
         folder.write("console.json", report_tests::suite(folder, args).out);
         return std::vector<std::string>{"shard-1.json", "console.json"};
     },
     {"console.json is not a results file: its start names no format"}},
    {"a JUnit report",
     [](const Folder& folder) {
         std::vector<std::string> args = shard_selection;
         args.insert(args.end(), {"--shard", "2/2", "--junit", "junit.xml"});
         EXPECT_EQ(report_tests::suite(folder, args).exit_code, 0);
         return std::vector<std::string>{"shard-1.json", "junit.xml"};
     },
     {"junit.xml is not a results file"}},
    {"a results file of a newer major format",
     [](const Folder& folder) {
         return std::vector<std::string>{"shard-1.json",
                                         edited(folder, "shard-2.json", "newer.json",
                                                [](auto& events) { events[0]["format"] = "2.0"; })};
     },
     {"newer.json is in results format 2.0, newer than this vorl-suite-report reads "
      "(format 1.x)"}},
    {"an interrupted shard",
     [](const Folder& folder) {
         return std::vector<std::string>{
             "shard-1.json", edited(folder, "shard-2.json", "stopped.json", [](auto& events) {
                 events.back() =
                     Json{{"type", "suite"}, {"event", "interrupted"}, {"signal", "SIGINT"}};
             })};
     },
     {"stopped.json: the run was interrupted, so shard 2/2 is not complete"}},
};

// Each set of files that does not prove a run complete is refused with status 2 and one line
// naming the files, and neither output is written: what was at the path stays.
TEST(Merge, RefusesWhatDoesNotProveTheRunComplete) {
    const Folder folder;
    for (const char* shard : {"1/2", "2/2"}) {
        std::vector<std::string> args = shard_selection;
        args.insert(args.end(),
                    {"--shard", shard, "--json", std::string("shard-") + shard[0] + ".json"});
        ASSERT_EQ(report_tests::suite(folder, args).exit_code, 0);
    }
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        folder.write("merged.json", "what was there\n");
        std::vector<std::string> args{"merge"};
        for (const std::string& file : refusal.files(folder)) args.push_back(file);
        args.insert(args.end(), {"-o", "merged.json", "--junit", "merged.xml"});
        const report_tests::Ran run = report_tests::report(folder, args);
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.err.starts_with("error: ")) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        for (const std::string& part : refusal.says) {
            EXPECT_NE(run.err.find(part), std::string::npos) << run.err;
        }
        EXPECT_EQ(folder.read("merged.json"), "what was there\n");
        EXPECT_FALSE(folder.holds("merged.xml"));
    }
}

}  // namespace
