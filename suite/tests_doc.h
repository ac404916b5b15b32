#pragma once

#include <span>
#include <string>

#include "runner/core/test_case.h"

namespace suite {

/// docs/tests.md: what each test of `registry` checks, in the words of its description, a
/// section per test in registry order, for tool authors who do not read the suite's code.
std::string tests_doc(std::span<const runner::TestCase> registry);

}  // namespace suite
