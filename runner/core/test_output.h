#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace runner {

/// While alive, routes write_test_output on the calling thread into `buffer`; with a null
/// buffer, output goes straight to standard error. Restores the previous routing on release.
class CaptureScope {
  public:
    explicit CaptureScope(std::string* buffer) noexcept;
    ~CaptureScope();
    CaptureScope(const CaptureScope&) = delete;
    CaptureScope& operator=(const CaptureScope&) = delete;

  private:
    std::string* previous_;
};

/// Writes text on behalf of the running test: into its capture buffer (shown only if it
/// fails), or straight to standard error when capture is off or no test runs on this thread.
void write_test_output(std::string_view text);

/// Steady time since the running test on this thread began; with no test running, since the
/// first call on this thread.
std::chrono::nanoseconds test_elapsed();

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
