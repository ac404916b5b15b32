#pragma once

#include <span>

#include "runner/test_case.h"

namespace runner {

/// Runs the selected tests of `registry` as the command line asks and prints the report.
/// Returns the process exit status: 0 when every selected test passed, 101 otherwise.
int run_tests(int argc, const char* const* argv, std::span<const TestCase> registry);

}  // namespace runner
