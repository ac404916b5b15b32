#include "runner/test_output.h"

#include <unistd.h>

#include <utility>

#include "runner/capture_scope.h"
#include "runner/fd_sink.h"

namespace runner {
namespace {

thread_local std::string* capture_buffer = nullptr;

}  // namespace

CaptureScope::CaptureScope(std::string* buffer) noexcept
    : previous_(std::exchange(capture_buffer, buffer)) {}

CaptureScope::~CaptureScope() {
    capture_buffer = previous_;
}

void write_test_output(std::string_view text) {
    if (capture_buffer != nullptr) {
        capture_buffer->append(text);
    } else {
        // A failing standard error leaves nowhere to report the failure.
        static_cast<void>(write_all(STDERR_FILENO, text));
    }
}

}  // namespace runner
