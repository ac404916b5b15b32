#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "process/subprocess.h"
#include "tests/faults/junit_report.h"
#include "tests/support/run_folder.h"

namespace faults {

/// One run of the suite: the tool (given with --vorl; empty: not given), the tests (whole
/// names; none: all) and the environment changes on top of the test process's own; further
/// options, after the table's own; and a file whose appearance interrupts the run (SIGINT).
struct SuitePlan {
    std::string tool;
    std::vector<std::string> tests;
    process::EnvChanges env;
    std::vector<std::string> options = {};
    std::optional<std::filesystem::path> interrupt_at = std::nullopt;
};

/// What a run gave: exit code, report on standard output, standard error, and its JUnit
/// report, as text and as facts.
struct SuiteOutcome {
    int exit_code = -1;
    std::string console;
    std::string errors;
    std::string junit;
    JunitReport report;
};

/// Runs the suite built into this test by `plan` inside `folder` (support::run_env), with its
/// standard input an open pipe that nobody writes. Records a test failure when the run cannot
/// be made or read, when it leaves anything in the folder's `tmp`, or when a process it started
/// outlives it by more than a few seconds. Waiting for `interrupt_at` is bounded, and no timing
/// check: it only finds the moment.
SuiteOutcome run_suite(const SuitePlan& plan, const support::RunFolder& folder);

/// Records a test failure wherever the console report disagrees with the JUnit report: every
/// test has its outcome line, every failure its whole text, and the summary its counts.
void expect_console_agrees(const SuiteOutcome& outcome);

}  // namespace faults
