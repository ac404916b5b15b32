/*
 * Connects code running inside a test to that test's log and clock through two thread-local
 * values. Each scope swaps its value in when built and puts the earlier one back when destroyed,
 * so scopes nest and must end in reverse order on the thread that made them. A thread that a test
 * starts has no log of its own, so its output goes to standard error.
 */
#include "runner/core/test_output.h"

#include <utility>

#include "process/file_descriptor.h"
#include "process/standard_streams.h"

namespace runner {
namespace {

thread_local TestLog* current_log = nullptr;
thread_local std::chrono::steady_clock::time_point test_start = std::chrono::steady_clock::now();

void write_to_standard_error(std::string_view text) {
    // A failing standard error leaves nowhere to report the failure.
    static_cast<void>(process::write_all(process::STANDARD_ERROR, text));
}

}  // namespace

CaptureScope::CaptureScope(TestLog* log) noexcept : previous_(std::exchange(current_log, log)) {}

CaptureScope::~CaptureScope() {
    current_log = previous_;
}

TestClockScope::TestClockScope() noexcept
    : previous_(std::exchange(test_start, std::chrono::steady_clock::now())) {}

TestClockScope::~TestClockScope() {
    test_start = previous_;
}

std::chrono::nanoseconds test_elapsed() {
    return std::chrono::steady_clock::now() - test_start;
}

// Negative for a moment before the test's start.
std::chrono::nanoseconds test_time_of(std::chrono::steady_clock::time_point moment) {
    return moment - test_start;
}

void write_test_output(std::string_view text) {
    if (current_log != nullptr) {
        current_log->write(text);
    } else {
        write_to_standard_error(text);
    }
}

void warn_test(std::string text) {
    if (current_log != nullptr) {
        current_log->warn(std::move(text));
    } else {
        write_to_standard_error("warning: " + text + "\n");
    }
}

// The log is remembered here, so the step ends where it began even if the routing changes
// meanwhile; that log must outlive this object.
StepInProgress::StepInProgress(std::function<std::string()> describe) : log_(current_log) {
    if (log_ != nullptr) step_ = log_->begin_step(std::move(describe));
}

StepInProgress::~StepInProgress() {
    if (log_ != nullptr) log_->end_step(step_);
}

}  // namespace runner
