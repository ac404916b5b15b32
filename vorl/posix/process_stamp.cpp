#include "vorl/process_stamp.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>

namespace vorl {

// POSIX gives no way to read another process's start time, so stamps carry none and debris is
// judged by its pid alone: a leftover whose pid was reused stays until that process ends too.
// Claims, which hold messages, are judged by a lock instead, which no reused pid can hold.

namespace {

/// A lock over the whole file.
struct flock whole_file_lock(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return lock;
}

}  // namespace

ProcessStamp current_process_stamp() {
    return ProcessStamp{current_process_id(), 0};
}

bool is_running(const ProcessStamp& stamp) {
    // Pids outside the positive int range would address process groups or everything.
    if (stamp.pid <= 0 || stamp.pid > INT_MAX) return false;
    // Signal 0 delivers nothing; EPERM means the process exists but belongs to another user.
    return ::kill(static_cast<pid_t>(stamp.pid), 0) == 0 || errno == EPERM;
}

void hold_claim(NativeHandle file) {
    // A read lock needs only the read access the message was opened with. Where the file system
    // has no locks the claim looks abandoned to others, and the message may be printed twice:
    // still at least once.
    struct flock lock = whole_file_lock(F_RDLCK);
    ::fcntl(file, F_SETLK, &lock);
}

bool claim_is_abandoned(const std::filesystem::path& path, const ProcessStamp& owner) {
    // This process's own claims are alive; opening and closing one here would also drop its
    // lock, which belongs to the process, not to a descriptor.
    if (owner.pid == current_process_id()) return false;
    if (!is_running(owner)) return true;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    const UniqueHandle claim(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    // Any lock of another process on the file conflicts with a write lock and is reported.
    struct flock probe = whole_file_lock(F_WRLCK);
    if (::fcntl(fd, F_GETLK, &probe) != 0) return false;
    return probe.l_type == F_UNLCK;
}

}  // namespace vorl
