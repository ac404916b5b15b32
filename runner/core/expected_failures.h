#pragma once

#include <functional>
#include <set>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "runner/core/test_case.h"
#include "runner/core/test_result.h"

namespace runner {

/// The names of the tests a program is known to fail.
using ExpectedFailures = std::set<std::string, std::less<>>;

/// Reads a list of expected failures: one test name per line, '#' starts a comment, spaces
/// around a name and empty lines are ignored. Every name must be a test of `registry`.
/// Returns the names, or an error message naming the file (and the line).
std::variant<ExpectedFailures, std::string> read_expected_failures(
    const std::string& path, std::span<const TestCase> registry);

/// Judges the result of a listed test: a failure becomes failed_as_expected, a pass
/// passed_unexpectedly (with a message saying so as its output); other outcomes stay.
void apply_expected_failure(TestResult& result);

/// Writes `names`, one per line, to `path` (created or truncated). Returns an error message,
/// or empty.
std::string write_name_list(const std::string& path, const std::vector<std::string>& names);

}  // namespace runner
