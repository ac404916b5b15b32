#include "process/file_descriptor.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <optional>

#include "process/posix/descriptor_extras.h"
#include "process/posix/descriptor_wait.h"

namespace process {
namespace {

/// Blocks SIGPIPE in the calling thread for its lifetime, and swallows the SIGPIPE that a write
/// to a closed pipe raised meanwhile, so that the process-wide disposition never has to change.
class SigpipeBlock {
  public:
    SigpipeBlock() {
        sigemptyset(&pipe_set_);
        sigaddset(&pipe_set_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_set_, &previous_);
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        was_pending_ = sigismember(&pending, SIGPIPE) == 1;
    }
    SigpipeBlock(const SigpipeBlock&) = delete;
    SigpipeBlock& operator=(const SigpipeBlock&) = delete;
    ~SigpipeBlock() {
        sigset_t pending;
        sigemptyset(&pending);
        // Only a pending SIGPIPE is taken, so sigwait returns at once.
        if (raised_ && !was_pending_ && sigpending(&pending) == 0 &&
            sigismember(&pending, SIGPIPE) == 1) {
            int taken = 0;
            sigwait(&pipe_set_, &taken);
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }

    void note_broken_pipe() { raised_ = true; }

  private:
    sigset_t pipe_set_{};
    sigset_t previous_{};
    bool was_pending_ = false;
    bool raised_ = false;
};

}  // namespace

void FileDescriptor::close() noexcept {
    // No retry on EINTR: on Linux the descriptor is released even then, and a retry could
    // close a descriptor another thread has just been given.
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

Result<std::pair<FileDescriptor, FileDescriptor>> FileDescriptor::pipe() {
    int ends[2];
    if (const int error = make_cloexec_pipe(ends); error != 0)
        return os_error("create pipe", error);
    return std::pair{FileDescriptor(ends[0]), FileDescriptor(ends[1])};
}

Result<FileDescriptor> FileDescriptor::open_for_writing(const std::string& path, Existing existing,
                                                        unsigned permissions,
                                                        std::string_view action) {
    const int flags =
        O_WRONLY | O_CREAT | O_CLOEXEC | (existing == Existing::discard ? O_TRUNC : 0);
    FileDescriptor file(::open(path.c_str(), flags, static_cast<mode_t>(permissions)));
    if (!file.is_open()) return os_error(std::string(action), errno);
    return file;
}

Result<FileDescriptor> FileDescriptor::duplicate() const {
    FileDescriptor copy(::fcntl(fd_, F_DUPFD_CLOEXEC, 0));
    if (!copy.is_open()) return os_error("duplicate file descriptor " + std::to_string(fd_), errno);
    return copy;
}

Result<std::string> FileDescriptor::read_all() const {
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got > 0) {
            bytes.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0) {
            return bytes;
        } else if (errno != EINTR) {  // EINTR: a signal interrupted the read; retry it
            return os_error("read file descriptor " + std::to_string(fd_), errno);
        }
    }
}

Result<std::size_t> FileDescriptor::read_some(char* buffer, std::size_t size) const {
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, size);
        if (got >= 0) return static_cast<std::size_t>(got);
        // EINTR: a signal interrupted the read before anything was read; retry it
        if (errno != EINTR) return os_error("read file descriptor " + std::to_string(fd_), errno);
    }
}

Result<Done> FileDescriptor::write_all(std::string_view bytes) const {
    const int error = process::write_all(fd_, bytes);
    if (error != 0) return os_error("write file descriptor " + std::to_string(fd_), error);
    return Done{};
}

Result<std::size_t> FileDescriptor::write_some(std::string_view bytes) const {
    SigpipeBlock block;
    for (;;) {
        const ssize_t put = ::write(fd_, bytes.data(), bytes.size());
        if (put >= 0) return static_cast<std::size_t>(put);
        const int error = errno;
        if (error == EAGAIN || error == EWOULDBLOCK) return std::size_t{0};
        if (error == EPIPE) block.note_broken_pipe();
        // EINTR: a signal interrupted the write before anything was written; retry it
        if (error != EINTR) return os_error("write file descriptor " + std::to_string(fd_), error);
    }
}

Result<Done> FileDescriptor::set_nonblocking() const {
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK) < 0) {
        return os_error("make file descriptor " + std::to_string(fd_) + " non-blocking", errno);
    }
    return Done{};
}

namespace {

/// Waits until one of `fds` is readable, or until `until` when there is one.
Result<std::vector<bool>> wait_readable_until(
    std::initializer_list<const FileDescriptor*> fds,
    std::optional<std::chrono::steady_clock::time_point> until) {
    std::vector<pollfd> watched;
    watched.reserve(fds.size());
    // poll passes over a negative descriptor, so a closed one is never ready.
    for (const FileDescriptor* fd : fds) watched.push_back({fd->get(), POLLIN, 0});
    for (;;) {
        int timeout_ms = -1;
        if (until) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                *until - std::chrono::steady_clock::now());
            timeout_ms = static_cast<int>(std::max<std::int64_t>(left.count(), 0));
        }
        if (::poll(watched.data(), watched.size(), timeout_ms) >= 0) break;
        // EINTR: a signal came before any descriptor was ready; wait again
        if (errno != EINTR) return os_error("wait for input on a pipe", errno);
    }
    std::vector<bool> readable;
    readable.reserve(watched.size());
    for (const pollfd& entry : watched) readable.push_back(entry.revents != 0);
    return readable;
}

}  // namespace

Result<std::vector<bool>> wait_readable(std::initializer_list<const FileDescriptor*> fds) {
    return wait_readable_until(fds, std::nullopt);
}

Result<std::vector<bool>> wait_readable(std::initializer_list<const FileDescriptor*> fds,
                                        std::chrono::milliseconds timeout) {
    return wait_readable_until(fds, std::chrono::steady_clock::now() + timeout);
}

int wait_ready(Watched* watched, std::size_t count, int timeout_ms) noexcept {
    pollfd polled[8];
    if (count > std::size(polled)) return -EINVAL;
    for (std::size_t i = 0; i < count; ++i) {
        polled[i] = {watched[i].fd, static_cast<short>(watched[i].for_writing ? POLLOUT : POLLIN),
                     0};
    }
    const int ready = ::poll(polled, static_cast<nfds_t>(count), timeout_ms);
    if (ready < 0) return errno == EINTR ? 0 : -errno;
    for (std::size_t i = 0; i < count; ++i) watched[i].ready = polled[i].revents != 0;
    return ready;
}

int write_all(int fd, std::string_view bytes) noexcept {
    SigpipeBlock block;
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put >= 0) {
            bytes.remove_prefix(static_cast<std::size_t>(put));
        } else if (errno == EPIPE) {
            block.note_broken_pipe();
            return EPIPE;
        } else if (errno != EINTR) {  // EINTR: a signal interrupted the write; retry it
            return errno;
        }
    }
    return 0;
}

}  // namespace process
