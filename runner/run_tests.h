#pragma once

#include <span>

#include "runner/core/test_case.h"
#include "runner/runner_extension.h"

namespace runner {

/// Runs the selected tests of `registry` as the command line asks and prints the report.
/// Returns the process exit status: 0 when every selected test passed, 101 otherwise (4 with
/// --no-tests=fail and nothing selected).
int run_tests(int argc, const char* const* argv, std::span<const TestCase> registry);

/// As above, with what `extension` adds: options, a version, lines of --help, a check before
/// the run, report properties, and hooks at the run's start and end.
int run_tests(int argc, const char* const* argv, std::span<const TestCase> registry,
              const RunnerExtension& extension);

}  // namespace runner
