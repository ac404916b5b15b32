#pragma once

#include <string_view>

#include "runner/report/text_sink.h"

namespace runner {

/// A sink on a file descriptor it does not own. The first write error is kept and later
/// writes are dropped, so a closed standard output ends in one error line, not many.
class FdSink : public TextSink {
  public:
    explicit FdSink(int fd) noexcept : fd_(fd) {}
    void write(std::string_view text) override;

    /// 0 while every write succeeded, else the errno of the first failure.
    int error() const noexcept { return error_; }

  private:
    int fd_;
    int error_ = 0;
};

}  // namespace runner
