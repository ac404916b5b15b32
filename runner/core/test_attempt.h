#pragma once

#include "runner/core/test_case.h"
#include "runner/core/test_log.h"
#include "runner/core/test_result.h"

namespace runner {

/// Runs one test body on the calling thread and judges it: a return passes, a TestFailure or
/// any other exception fails (should_fail turns both round). What the test says goes to `log`
/// (write_test_output, warn_test, StepInProgress) and is moved from it into the result; the
/// failure line is added to the output.
TestResult run_one_test(const TestCase& test, TestLog& log);

/// Runs `test` as run_one_test does, again after each failure until it passes or has had
/// `tries_allowed` tries. The result is that of the last try; the failed tries before it are
/// kept in it, and its time is that of every try.
TestResult run_with_retries(const TestCase& test, TestLog& log, unsigned tries_allowed);

/// Says what the exception in flight is, e.g. "test threw std::runtime_error: boom". Call only
/// inside a catch block.
std::string describe_current_exception();

}  // namespace runner
