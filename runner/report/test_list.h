#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "runner/core/test_case.h"
#include "runner/report/json_text.h"

namespace runner {

/// "1 test" or "N tests".
std::string count_tests(std::size_t count);

/// The answer to --list: "NAME: test" per test, then "\nN tests, 0 benchmarks".
std::string format_test_list(std::span<const TestCase* const> tests);

/// The answer to --list --format terse: each name on a line of its own, nothing else.
std::string format_test_names(std::span<const TestCase* const> tests);

/// Adds what a listing tells of `test` to `line`: "name", "file", "line", "ignored" and
/// "description" (empty when the test has none).
JsonLine& test_members(JsonLine& line, const TestCase& test);

/// The answer to --list --format json: one object per line and test, in the order given,
/// {"type":"test","name":N,"file":F,"line":L,"ignored":B,"description":D}, nothing else.
std::string format_test_list_json(std::span<const TestCase* const> tests);

}  // namespace runner
