#pragma once

#include <string>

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

}  // namespace runner
