#include "tests/faults/suite_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "tests/support/child_outcome.h"
#include "tests/support/file_text.h"
#include "tests/support/holds_within.h"

namespace faults {
namespace {

namespace fs = std::filesystem;

/// How long processes a run started may take to go after the suite has ended.
constexpr std::chrono::seconds kLeftoverGrace{5};

/// The start of the console's line for a test.
std::string suite_line(const std::string& name, const TestVerdict& verdict) {
    const char* outcome = verdict.error     ? "FAILED (error: "
                          : verdict.failed  ? "FAILED\n"
                          : verdict.skipped ? "ignored"
                                            : "ok\n";
    return "test " + name + " ... " + outcome;
}

/// Interrupts `suite` (SIGINT) once `mark` exists; waits a bounded time for it.
void interrupt_at(const process::Subprocess& suite, const fs::path& mark) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(mark) && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(suite.pid(), SIGINT);
}

}  // namespace

SuiteOutcome run_suite(const SuitePlan& plan, const support::RunFolder& folder) {
    const fs::path junit = folder.path() / "report.xml";
    // The suite's own bound, far above any test's: a row that hangs fails instead of stalling.
    process::SpawnPlan launch{
        VORL_SUITE, {"--junit", junit.string(), "--timeout", "120"}, {}, true};
    if (!plan.tool.empty()) launch.args.insert(launch.args.end(), {"--vorl", plan.tool});
    launch.args.insert(launch.args.end(), plan.options.begin(), plan.options.end());
    if (!plan.tests.empty()) launch.args.emplace_back("--exact");
    launch.args.insert(launch.args.end(), plan.tests.begin(), plan.tests.end());
    launch.env_changes = support::run_env(folder);
    launch.env_changes.insert(launch.env_changes.end(), plan.env.begin(), plan.env.end());

    SuiteOutcome outcome;
    auto spawned = process::Subprocess::spawn(launch);
    if (!spawned.ok()) {
        ADD_FAILURE() << "cannot start the suite: " << spawned.error().description;
        return outcome;
    }
    process::Subprocess suite = std::move(spawned).value();
    std::thread interrupter([&] {
        if (plan.interrupt_at) interrupt_at(suite, *plan.interrupt_at);
    });
    // The suite's standard input stays open and silent for the whole run, as under a terminal
    // or a supervisor: whatever reads it waits.
    const support::ChildOutcome run = support::finish_child(suite);
    interrupter.join();
    suite.stdin_pipe().close();
    outcome.console = run.out;
    outcome.errors = run.err;
    if (!run.wait_error.empty()) {
        ADD_FAILURE() << "cannot wait for the suite: " << run.wait_error;
        return outcome;
    }
    outcome.exit_code = run.code;

    outcome.junit = support::read_file(junit);
    std::string error;
    if (auto report = read_junit_report(junit.string(), error)) {
        outcome.report = std::move(*report);
    } else {
        ADD_FAILURE() << error << "\nconsole:\n" << outcome.console << outcome.errors;
    }
    EXPECT_TRUE(fs::is_empty(folder.tmp())) << "a sandbox was left in " << folder.tmp();
    EXPECT_TRUE(support::holds_within(kLeftoverGrace,
                                      [&] { return support::processes_of_run(folder).empty(); }))
        << "processes of the run outlived it: "
        << testing::PrintToString(support::processes_of_run(folder));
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
