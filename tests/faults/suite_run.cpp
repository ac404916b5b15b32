#include "tests/faults/suite_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "tests/support/file_text.h"
#include "tests/support/process_scan.h"
#include "tests/support/runner_env.h"

namespace faults {
namespace {

namespace fs = std::filesystem;

/// How long processes a run started may take to go after the suite has ended.
constexpr std::chrono::seconds kLeftoverGrace{5};

/// Waits a bounded time for every process whose environment holds `entry` to end; those
/// still there.
std::vector<pid_t> leftover_processes(const std::string& entry) {
    const auto deadline = std::chrono::steady_clock::now() + kLeftoverGrace;
    std::vector<pid_t> left = support::processes_with_env(entry);
    while (!left.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        left = support::processes_with_env(entry);
    }
    return left;
}

/// The start of the console's line for a test.
std::string suite_line(const std::string& name, const TestVerdict& verdict) {
    const char* outcome = verdict.error     ? "FAILED (error: "
                          : verdict.failed  ? "FAILED\n"
                          : verdict.skipped ? "ignored"
                                            : "ok\n";
    return "test " + name + " ... " + outcome;
}

}  // namespace

RunFolder::RunFolder() {
    fs::create_directory(temp_dir());
}

SuiteOutcome run_suite(const SuitePlan& plan, const RunFolder& folder) {
    static std::atomic<int> runs{0};
    const std::string run_id = std::to_string(getpid()) + "-" + std::to_string(runs++);
    const fs::path junit = folder.path() / "report.xml";
    // The suite's own bound, far above any test's: a row that hangs fails instead of stalling.
    process::SpawnPlan launch{
        VORL_SUITE, {"--junit", junit.string(), "--timeout", "120"}, {}, true};
    if (!plan.tool.empty()) launch.args.insert(launch.args.end(), {"--vorl", plan.tool});
    launch.args.insert(launch.args.end(), plan.options.begin(), plan.options.end());
    if (!plan.tests.empty()) launch.args.push_back("--exact");
    launch.args.insert(launch.args.end(), plan.tests.begin(), plan.tests.end());
    launch.env_changes = support::without_runner_settings();
    launch.env_changes.insert(launch.env_changes.end(), {{"TMPDIR", folder.temp_dir().string()},
                                                         {"TEST_TMPDIR", std::nullopt},
                                                         {"VORL_TABLE_RUN", run_id}});
    launch.env_changes.insert(launch.env_changes.end(), plan.env.begin(), plan.env.end());

    SuiteOutcome outcome;
    auto spawned = process::Subprocess::spawn(launch);
    if (!spawned.ok()) {
        ADD_FAILURE() << "cannot start the suite: " << spawned.error().description;
        return outcome;
    }
    process::Subprocess suite = std::move(spawned).value();
    // The suite's standard input stays open and silent for the whole run, as under a terminal
    // or a supervisor: whatever reads it waits.
    std::thread error_reader([&] {
        auto read = suite.stderr_pipe().read_all();
        if (read.ok()) outcome.errors = std::move(read).value();
    });
    std::thread interrupter([&] {
        if (!plan.interrupt_at) return;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!fs::exists(*plan.interrupt_at) && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::kill(suite.pid(), SIGINT);
    });
    auto console = suite.stdout_pipe().read_all();
    error_reader.join();
    interrupter.join();
    if (console.ok()) outcome.console = std::move(console).value();
    auto status = suite.wait();
    suite.stdin_pipe().close();
    if (!status.ok()) {
        ADD_FAILURE() << "cannot wait for the suite: " << status.error().description;
        return outcome;
    }
    outcome.exit_code = status.value().code().value_or(-1);

    outcome.junit = support::read_file(junit);
    std::string error;
    if (auto report = read_junit_report(junit.string(), error)) {
        outcome.report = std::move(*report);
    } else {
        ADD_FAILURE() << error << "\nconsole:\n" << outcome.console << outcome.errors;
    }
    EXPECT_TRUE(fs::is_empty(folder.temp_dir())) << "a sandbox was left in " << folder.temp_dir();
    EXPECT_EQ(leftover_processes("VORL_TABLE_RUN=" + run_id), std::vector<pid_t>{})
        << "processes of the run outlived it";
    return outcome;
}

void expect_console_agrees(const SuiteOutcome& outcome) {
    int passed = 0;
    int failed = 0;
    for (const auto& [name, verdict] : outcome.report.tests) {
        SCOPED_TRACE(name);
        EXPECT_NE(outcome.console.find(suite_line(name, verdict)), std::string::npos);
        if (verdict.failed) {
            ++failed;
            // The test's block shows the transcripts of its tool runs ahead of the failure.
            const std::string& console = outcome.console;
            const std::size_t block = console.find("---- " + name + " stdout ----\n");
            const std::size_t failure = console.find(verdict.failure_text, block);
            EXPECT_TRUE(block != std::string::npos && failure != std::string::npos &&
                        failure < console.find("\n----", block + 1) &&
                        failure < console.find("\nfailures:\n", block))
                << console;
        } else if (!verdict.skipped) {
            ++passed;
        }
    }
    EXPECT_EQ(failed, outcome.report.failures + outcome.report.errors);
    const std::string summary = std::string("test result: ") + (failed == 0 ? "ok" : "FAILED") +
                                ". " + std::to_string(passed) + " passed; " +
                                std::to_string(failed) + " failed; ";
    EXPECT_NE(outcome.console.find(summary), std::string::npos) << outcome.console;
}

}  // namespace faults
