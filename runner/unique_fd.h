#pragma once

#include <unistd.h>

namespace runner {

/// Owns a file descriptor the runner opened for a moment (-1: none); closes it on release.
class UniqueFd {
  public:
    explicit UniqueFd(int fd) noexcept : fd_(fd) {}
    ~UniqueFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const noexcept { return fd_; }

  private:
    int fd_;
};

}  // namespace runner
