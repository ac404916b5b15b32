#pragma once

#include "runner/core/test_case.h"
#include "runner/core/test_result.h"

namespace runner {

/// Runs one test body on the calling thread and judges it: a return passes, a TestFailure or
/// any other exception fails (should_fail turns both round). With `capture`, what the test
/// writes through write_test_output is kept in the result; without, it goes to standard error
/// at once. The failure line is added to the output in both cases.
TestResult run_one_test(const TestCase& test, bool capture);

/// Runs `test` as run_one_test does, again after each failure until it passes or has had
/// `tries_allowed` tries. The result is that of the last try; the failed tries before it are
/// kept in it, and its time is that of every try.
TestResult run_with_retries(const TestCase& test, bool capture, unsigned tries_allowed);

/// Says what the exception in flight is, e.g. "test threw std::runtime_error: boom". Call only
/// inside a catch block.
std::string describe_current_exception();

}  // namespace runner
