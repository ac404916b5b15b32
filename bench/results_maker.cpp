// Writes synthetic results files (format 1.0) for bench/report_bench.sh:
//   results_maker runs N FOLDER    N runs of 22 tests, FOLDER/run-001.json ...: each test with a
//                                  transcript of about 1.5 KB, three failures in each run
//   results_maker shards N FOLDER  the N shards of one run of 22 * N tests, FOLDER/shard-001.json
//                                  ...: 22 tests in each, all passed
//   results_maker history N FOLDER as runs, but all of one label, each started an hour after the
//                                  one before: one tool's history, FOLDER/history-001.json ...
//   results_maker huge N FOLDER    one run as `runs` makes it, FOLDER/huge.json, whose first test
//                                  printed N MB: a transcript no suite keeps, but a results file
//                                  from elsewhere may hold

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

constexpr int tests_per_file = 22;

/// Where the huge transcript goes in a results file's text.
constexpr std::string_view huge_marker = "@HUGE-TRANSCRIPT@";

/// What a test's transcript holds: a few tool runs, as the suite writes them.
std::string transcript(int test, int run) {
    std::string text;
    for (int command = 0; command < 4; ++command) {
        text +=
            "$ env HOME=/tmp/.tmpAbC123 QEL_HOME=/tmp/.tmpAbC123/.qel /usr/bin/vorl send perch" +
            std::to_string(test) + " \"message " + std::to_string(command) + " of run " +
            std::to_string(run) + "\"\n[0.0" + std::to_string(command) +
            "2 s] exit code 0 after 0.004 s\nstdout:\n  Sent to perch" + std::to_string(test) +
            " (\x1b[32mdelivered\x1b[0m), id 4f2a9c" + std::to_string(command) +
            "\nstderr: (empty)\n\n";
    }
    return text;
}

std::string test_name(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "native_test_%04d", index);
    return name;
}

/// When run `run` of a history started: an hour after run `run - 1`.
std::string hour_of(int run) {
    char text[32];
    std::snprintf(text, sizeof text, "2025-01-%02dT%02d:00:00Z", 1 + run / 24, run % 24);
    return text;
}

/// One results file: of the tests `selection` names, those at the indexes `tests` ran (shard
/// `index` of `count`); those `fails` names for `run` failed.
std::string results_file(const std::string& label, const std::string& started_at,
                         const std::vector<std::string>& selection, const std::vector<int>& tests,
                         int index, int count, int run, bool (*fails)(int test, int run),
                         bool huge = false) {
    Json entries = Json::array();
    for (const int test : tests) {
        entries.push_back({{"name", selection[test]},
                           {"file", "suite/native_vorl.cpp"},
                           {"line", 100 + test},
                           {"ignored", false},
                           {"description",
                            "Sets up a perch, sends it a message and requires "
                            "the tool to deliver it once, exit 0 and print the "
                            "marker."}});
    }
    std::string text =
        Json{{"type", "suite"},
             {"event", "started"},
             {"format", "1.0"},
             {"test_count", tests.size()},
             {"label", label},
             {"platform", "linux-x86_64"},
             {"vorl", "/usr/bin/vorl"},
             {"suite_version", "0.2.0"},
             {"suite_revision", "abc1234"},
             {"started_at", started_at},
             {"shard", {{"index", index}, {"count", count}}},
             {"selection", selection},
             {"filters", {{"include", Json::array()}, {"skip", Json::array()}, {"exact", false}}},
             {"tests", entries}}
            .dump() +
        '\n';
    int passed = 0;
    int failed = 0;
    for (const int test : tests) {
        text +=
            Json{{"type", "test"}, {"event", "started"}, {"name", selection[test]}}.dump() + '\n';
        Json result{{"type", "test"}, {"name", selection[test]}};
        if (fails(test, run)) {
            ++failed;
            result.update({{"event", "failed"},
                           {"exec_time", 0.512},
                           {"message", "send should exit 0, but exited 1"},
                           {"location", "suite/native_vorl.cpp:120:19"},
                           {"stdout", (huge && test == tests.front() ? std::string(huge_marker)
                                                                     : transcript(test, run)) +
                                          "send should exit 0, but exited 1\n"}});
        } else {
            ++passed;
            result.update(
                {{"event", "ok"}, {"exec_time", 0.212}, {"stdout", transcript(test, run)}});
        }
        text += result.dump() + '\n';
    }
    return text +
           Json{{"type", "suite"},   {"event", failed > 0 ? "failed" : "ok"},
                {"passed", passed},  {"failed", failed},
                {"ignored", 0},      {"measured", 0},
                {"filtered_out", 0}, {"exec_time", 2.5}}
               .dump() +
           '\n';
}

/// Writes `text`, with `huge_megabytes` MB of transcript in place of huge_marker, written a
/// part at a time.
bool write(const std::string& path, const std::string& text, int huge_megabytes = 0) {
    std::ofstream file(path, std::ios::binary);
    const std::size_t at = text.find(huge_marker);
    if (at == std::string::npos) {
        file << text;
        return static_cast<bool>(file.flush());
    }
    file << text.substr(0, at);
    // Lines as a tool prints them, escaped as JSON writes them, a colour code among them.
    const std::string line =
        R"(stdout:\n  Sent to perch (\u001b[32mdelivered\u001b[0m), id 4f2a9c0 of a long run\n)";
    const std::size_t lines_per_megabyte = 1000000 / line.size() + 1;
    std::string megabyte;
    for (std::size_t i = 0; i < lines_per_megabyte; ++i) megabyte += line;
    for (int i = 0; i < huge_megabytes; ++i) file << megabyte;
    file << text.substr(at + huge_marker.size());
    return static_cast<bool>(file.flush());
}

std::string numbered(const std::string& folder, const char* kind, int number) {
    char name[32];
    std::snprintf(name, sizeof name, "/%s-%03d.json", kind, number);
    return folder + name;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string usage = "usage: results_maker runs|shards|history|huge N FOLDER\n";
    if (argc != 4) return std::fputs(usage.c_str(), stderr), 2;
    const std::string kind = argv[1];
    const int count = std::atoi(argv[2]);
    const std::string folder = argv[3];
    if ((kind != "runs" && kind != "shards" && kind != "history" && kind != "huge") || count < 1) {
        return std::fputs(usage.c_str(), stderr), 2;
    }
    // A run of its own: the tests of one file, all of them selected.
    std::vector<std::string> selection;
    std::vector<int> tests;
    for (int test = 0; test < tests_per_file; ++test) {
        selection.push_back(test_name(test));
        tests.push_back(test);
    }
    if (kind == "huge") {
        const std::string text = results_file(
            "vorl huge", "2025-01-01T10:00:00Z", selection, tests, 1, 1, 1,
            [](int test, int) { return test == 0; }, true);
        if (!write(folder + "/huge.json", text, count)) return std::perror(folder.c_str()), 1;
        return 0;
    }
    if (kind == "runs" || kind == "history") {
        // Three failures a run, at places that move from run to run.
        const auto fails = [](int test, int run) {
            return test == run % tests_per_file || test == (run * 7 + 3) % tests_per_file ||
                   test == (run * 5 + 11) % tests_per_file;
        };
        for (int run = 1; run <= count; ++run) {
            const bool history = kind == "history";
            const std::string text =
                results_file(history ? "vorl nightly" : "vorl build " + std::to_string(run),
                             history ? hour_of(run) : "2025-01-01T10:00:00Z", selection, tests, 1,
                             1, run, fails);
            if (!write(numbered(folder, history ? "history" : "run", run), text)) {
                return std::perror(folder.c_str()), 1;
            }
        }
        return 0;
    }
    std::vector<std::string> whole_selection;
    for (int test = 0; test < tests_per_file * count; ++test) {
        whole_selection.push_back(test_name(test));
    }
    for (int shard = 1; shard <= count; ++shard) {
        std::vector<int> share;
        for (int test = shard - 1; test < tests_per_file * count; test += count)
            share.push_back(test);
        const std::string text =
            results_file("vorl (linux-x86_64)", "2025-01-01T10:00:00Z", whole_selection, share,
                         shard, count, 1, [](int, int) { return false; });
        if (!write(numbered(folder, "shard", shard), text)) return std::perror(folder.c_str()), 1;
    }
    return 0;
}
