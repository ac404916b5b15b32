#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "runner/core/test_case.h"

namespace runner {

/// "1 test" or "N tests".
std::string count_tests(std::size_t count);

/// The answer to --list: "NAME: test" per test, then "\nN tests, 0 benchmarks".
std::string format_test_list(std::span<const TestCase* const> tests);

}  // namespace runner
