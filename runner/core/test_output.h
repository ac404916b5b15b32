#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "runner/core/test_log.h"

namespace runner {

/// While alive, routes what the calling thread's test says (write_test_output, warn_test,
/// StepInProgress) into `log`; with a null log, output and warnings go straight to standard
/// error. Restores the previous routing on release.
class CaptureScope {
  public:
    explicit CaptureScope(TestLog* log) noexcept;
    ~CaptureScope();
    CaptureScope(const CaptureScope&) = delete;
    CaptureScope& operator=(const CaptureScope&) = delete;

  private:
    TestLog* previous_;
};

/// Writes text on behalf of the running test: into its log (shown only if it fails), or
/// straight to standard error when capture is off or no test runs on this thread.
void write_test_output(std::string_view text);

/// Says something about the running test that changes no verdict (the reports show it as a
/// warning of the test); "warning: TEXT" on standard error when no test runs on this thread.
void warn_test(std::string text);

/// While alive, the running test is in the middle of a step that `describe` tells of. A report
/// made before the step ends (the test ran past its timeout, or the run was interrupted) shows
/// what `describe` says then, after the test's output; it may be called from another thread at
/// any time until this is released. Without a running test it does nothing.
class StepInProgress {
  public:
    explicit StepInProgress(std::function<std::string()> describe);
    ~StepInProgress();
    StepInProgress(const StepInProgress&) = delete;
    StepInProgress& operator=(const StepInProgress&) = delete;

  private:
    TestLog* log_;
    std::uint64_t step_ = 0;
};

/// Steady time since the running test on this thread began; with no test running, since the
/// first call on this thread.
std::chrono::nanoseconds test_elapsed();

/// The time `moment` as the running test's clock reads it: its offset from the test's start.
std::chrono::nanoseconds test_time_of(std::chrono::steady_clock::time_point moment);

/// While alive, test_elapsed on the calling thread counts from this scope's start. Restores
/// the previous start on release.
class TestClockScope {
  public:
    TestClockScope() noexcept;
    ~TestClockScope();
    TestClockScope(const TestClockScope&) = delete;
    TestClockScope& operator=(const TestClockScope&) = delete;

  private:
    std::chrono::steady_clock::time_point previous_;
};

}  // namespace runner
