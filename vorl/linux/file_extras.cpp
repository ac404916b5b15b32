#include "vorl/posix/file_extras.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace vorl {

int open_below(int dir_fd, std::string_view relative, int flags) {
    // One call resolves the whole relative path and refuses a link anywhere in it (ELOOP).
    const std::string path(relative);
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags);
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const long fd = ::syscall(SYS_openat2, dir_fd, path.c_str(), &how, sizeof how);
    if (fd >= 0) return static_cast<int>(fd);
    // Kernels before 5.6, and sandboxes that filter unknown calls, lack openat2.
    if (errno == ENOSYS || errno == EPERM) return open_below_stepwise(dir_fd, relative, flags);
    return -1;
}

int open_unnamed_temp_file(const char* dir) {
    const int fd = ::open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    // File systems without O_TMPFILE.
    return open_unlinked_temp_file(dir);
}

}  // namespace vorl
