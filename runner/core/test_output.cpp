#include "runner/core/test_output.h"

#include <utility>

#include "process/file_descriptor.h"
#include "process/standard_streams.h"

namespace runner {
namespace {

thread_local std::string* capture_buffer = nullptr;
thread_local std::chrono::steady_clock::time_point test_start = std::chrono::steady_clock::now();

}  // namespace

CaptureScope::CaptureScope(std::string* buffer) noexcept
    : previous_(std::exchange(capture_buffer, buffer)) {}

CaptureScope::~CaptureScope() {
    capture_buffer = previous_;
}

TestClockScope::TestClockScope() noexcept
    : previous_(std::exchange(test_start, std::chrono::steady_clock::now())) {}

TestClockScope::~TestClockScope() {
    test_start = previous_;
}

std::chrono::nanoseconds test_elapsed() {
    return std::chrono::steady_clock::now() - test_start;
}

void write_test_output(std::string_view text) {
    if (capture_buffer != nullptr) {
        capture_buffer->append(text);
    } else {
        // A failing standard error leaves nowhere to report the failure.
        static_cast<void>(process::write_all(process::STANDARD_ERROR, text));
    }
}

}  // namespace runner
