#pragma once

#include <string>
#include <string_view>

#include "runner/report/text_sink.h"

namespace runner {

/// Writes every byte of `text` to `fd`, retrying after EINTR. Returns 0, or the errno of the
/// first failing write (EPIPE included: the runner keeps SIGPIPE blocked).
int write_all(int fd, std::string_view text) noexcept;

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

/// "cannot <action>: <strerror> (os error <code>)".
std::string os_error_text(std::string_view action, int code);

}  // namespace runner
