// Listing and sharding, driven through the demo suite as a process.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "process/file_descriptor.h"
#include "suite/fixture/vorl_exe.h"
#include "tests/runner/demo_run.h"

namespace {

std::vector<std::string> listed_names(const std::string& list) {
    std::vector<std::string> names;
    std::istringstream lines(list);
    for (std::string line; std::getline(lines, line);) {
        const std::string suffix = ": test";
        if (line.size() > suffix.size() && line.ends_with(suffix)) {
            names.push_back(line.substr(0, line.size() - suffix.size()));
        }
    }
    return names;
}

struct ListCase {
    std::vector<std::string> args;
    std::string out;
};

class RunnerList : public testing::TestWithParam<ListCase> {};

// --list names the selected tests, after filters, skips, exact matching and shards.
TEST_P(RunnerList, NamesTheSelectedTests) {
    const demo::DemoRun run = demo::run_demo(GetParam().args);
    EXPECT_EQ(run.out, GetParam().out);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_code, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunnerList,
    testing::Values(ListCase{{"--list", "alpha"},
                             "alpha_fails: test\nalpha_passes: test\nalpha_passes_too: test\n"
                             "\n3 tests, 0 benchmarks\n"},
                    ListCase{{"alpha_passes", "--list", "--exact"},
                             "alpha_passes: test\n\n1 test, 0 benchmarks\n"},
                    ListCase{{"--list", "alpha", "--skip", "too"},
                             "alpha_fails: test\nalpha_passes: test\n\n2 tests, 0 benchmarks\n"},
                    ListCase{{"--list", "order", "--shard", "2/2"},
                             "order_2: test\n\n1 test, 0 benchmarks\n"},
                    ListCase{{"--list", "nothing_matches"}, "\n0 tests, 0 benchmarks\n"},
                    ListCase{{"--list", "--format", "terse", "alpha", "--skip", "too"},
                             "alpha_fails\nalpha_passes\n"},
                    ListCase{{"-q", "--list", "order"}, "order_1_slow\norder_2\norder_3\n"},
                    ListCase{{"--list", "--format=terse", "nothing_matches"}, ""},
                    ListCase{{"--list", "--format", "json", "nothing_matches"}, ""}));

/// Line `line` (1-based) of the demo's source.
std::string demo_source_line(unsigned line) {
    std::ifstream source(DEMO_SOURCE);
    std::string text;
    for (unsigned i = 0; i < line && std::getline(source, text); ++i) {
    }
    return text;
}

// --list --format json gives one object per selected test: its name, the file and line that
// define it, whether it is ignored, and its description.
TEST(RunnerList, JsonHasAnObjectPerTestWithItsPlace) {
    const demo::DemoRun run = demo::run_demo(
        {"--list", "--format", "json", "alpha_passes", "ignored_with_reason", "--skip", "too"});
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_code, 0);
    const std::vector<std::string> lines = demo::lines_of(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    struct Expected {
        std::string name;
        bool ignored;
        std::string description;
    };
    const std::vector<Expected> expected{
        {"alpha_passes", false, "Passes, printing one line. \"Quoted\" <text> stays as it is."},
        {"ignored_with_reason", true, ""}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const nlohmann::json test = nlohmann::json::parse(lines[i]);
        EXPECT_EQ(test.size(), 6u) << lines[i];
        EXPECT_EQ(test.at("type"), "test");
        EXPECT_EQ(test.at("name"), expected[i].name);
        EXPECT_EQ(test.at("file"), "tests/runner/demo_suite.cpp");
        EXPECT_EQ(test.at("ignored"), expected[i].ignored) << lines[i];
        EXPECT_EQ(test.at("description"), expected[i].description) << lines[i];
        const std::string defined_at = demo_source_line(test.at("line").get<unsigned>());
        EXPECT_NE(defined_at.find("\"" + expected[i].name + "\""), std::string::npos)
            << lines[i] << " points at: " << defined_at;
    }
}

// For every shard count, the shards together hold every selected test exactly once.
TEST(RunnerShards, PartitionTheSelection) {
    const std::vector<std::string> all = listed_names(demo::run_demo({"--list"}).out);
    ASSERT_EQ(all.size(), 18u);
    for (unsigned count : {1u, 2u, 3u, 5u, 25u}) {
        std::map<std::string, int> seen;
        for (unsigned k = 1; k <= count; ++k) {
            const std::string shard = std::to_string(k) + '/' + std::to_string(count);
            for (const std::string& name :
                 listed_names(demo::run_demo({"--list", "--shard", shard}).out)) {
                ++seen[name];
            }
        }
        EXPECT_EQ(seen.size(), all.size()) << count << " shards";
        for (const std::string& name : all) EXPECT_EQ(seen[name], 1) << name << " in " << count;
    }
}

// The variables of distributed test engines pick the same shard (0-based) and the status
// file is touched.
TEST(RunnerShards, EnvironmentVariablesMatchTheOption) {
    const demo::StateDir state;
    const std::string status = state.path() + "/shard-status";
    const demo::DemoRun by_env = demo::run_demo_in(state, {"--list"},
                                                   {{"TEST_TOTAL_SHARDS", "3"},
                                                    {"TEST_SHARD_INDEX", "1"},
                                                    {"TEST_SHARD_STATUS_FILE", status}});
    const demo::DemoRun by_option = demo::run_demo({"--list", "--shard", "2/3"});
    EXPECT_EQ(by_env.exit_code, 0);
    EXPECT_EQ(by_env.out, by_option.out);
    EXPECT_EQ(listed_names(by_env.out).size(), 6u);
    EXPECT_TRUE(std::filesystem::exists(status));
}

/// Owns one posix_spawn file-actions object.
struct FileActions {
    posix_spawn_file_actions_t actions;
    FileActions() { posix_spawn_file_actions_init(&actions); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
};

/// Runs the demo with its standard output a pipe whose reading end is already closed, and
/// its standard error into `err_path`; returns the raw wait status.
int run_with_closed_stdout(const std::vector<std::string>& args, const std::string& err_path) {
    auto ends = process::FileDescriptor::pipe();
    if (!ends.ok()) throw std::runtime_error(ends.error().description);
    ends.value().first.close();
    process::FileDescriptor write_end = std::move(ends.value().second);
    FileActions files;
    posix_spawn_file_actions_adddup2(&files.actions, write_end.get(), STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&files.actions, STDERR_FILENO, err_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> texts{std::string(fixture::VORL_EXE)};
    texts.insert(texts.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &files.actions, nullptr, argv.data(), environ);
    write_end.close();
    if (rc != 0) throw std::runtime_error("cannot start the demo");
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// A closed standard output is an output error: one line on standard error and status 101,
// never death by SIGPIPE.
TEST(RunnerOutputError, ClosedStdoutGivesAnErrorLineAndStatus101) {
    const demo::StateDir state;
    const std::string err_path = state.path() + "/err";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--list"}, std::vector<std::string>{"alpha_passes_too"}}) {
        const int status = run_with_closed_stdout(args, err_path);
        ASSERT_TRUE(WIFEXITED(status)) << args[0] << ": ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 101) << args[0];
        const std::string err = state.read("err");
        EXPECT_TRUE(err.starts_with("error: cannot write the ")) << err;
        EXPECT_NE(err.find("Broken pipe"), std::string::npos) << err;
    }
}

}  // namespace
