#include "process/posix/descriptor_extras.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace process {

int make_cloexec_pipe(int ends[2]) noexcept {
    // A program started by another thread between pipe and fcntl inherits the ends: it would
    // hold the pipe open until it exits. Every child the suite starts is ended with its test,
    // so such a pipe is only ever held for that long.
    if (::pipe(ends) != 0) return errno;
    for (int i = 0; i < 2; ++i) {
        if (::fcntl(ends[i], F_SETFD, FD_CLOEXEC) != 0) {
            const int error = errno;
            ::close(ends[0]);
            ::close(ends[1]);
            return error;
        }
    }
    return 0;
}

void close_descriptors_from(int lowest) noexcept {
    long highest = ::sysconf(_SC_OPEN_MAX);
    // Unlimited or unknown: the descriptors a process usually has are far below this.
    if (highest < 0 || highest > 65536) highest = 65536;
    for (int fd = lowest; fd < highest; ++fd) ::close(fd);
}

}  // namespace process
