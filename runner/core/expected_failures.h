#pragma once

#include <functional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "runner/core/test_case.h"
#include "runner/core/test_result.h"

namespace runner {

/// The names of the tests a program is known to fail.
using ExpectedFailures = std::set<std::string, std::less<>>;

/// Reads a list of expected failures: one test name per line, '#' starts a comment, spaces
/// around a name and empty lines are ignored. Every name must be a test of `registry`.
/// Returns the names, or the errors: one message naming the file and the line for each name
/// that is no test (or one for a file that cannot be read).
std::variant<ExpectedFailures, std::vector<std::string>> read_expected_failures(
    const std::string& path, std::span<const TestCase> registry);

/// Judges the result of a listed test: a failure becomes failed_as_expected, a pass
/// passed_unexpectedly (with a message saying so as its output); other outcomes stay. A
/// failure that is an error stays failed, and its output says why it is not taken as
/// expected: it is no verdict.
void apply_expected_failure(TestResult& result);

/// `existing`, a list of expected failures, brought up to date with a run: a line naming a
/// test in `ran` is kept when the test is in `failed` and dropped when it is not; every other
/// line (comments, blank lines, names of tests that did not run) is kept as it is; a failed
/// test without a line gets one, before the first name that sorts after it.
std::string updated_name_list(std::string_view existing, const std::set<std::string_view>& ran,
                              const std::set<std::string_view>& failed);

}  // namespace runner
