#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace vorl {

/// Owns one file descriptor; -1 means closed. Move-only; closing never throws.
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) noexcept : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    /// The descriptor, still owned by this object.
    int get() const noexcept { return fd_; }
    /// True unless closed.
    bool is_open() const noexcept { return fd_ >= 0; }
    /// Closes the descriptor now.
    void reset() noexcept;

  private:
    int fd_ = -1;
};

/// Writes every byte of `bytes` to `fd`; false with errno set on failure (EINTR is retried).
bool write_fully(int fd, std::string_view bytes);

}  // namespace vorl
