#include "process/child_calls.h"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>

namespace process {

void kill_group(pid_t group) noexcept {
    ::kill(-group, SIGKILL);
}

void kill_process(pid_t pid) noexcept {
    ::kill(pid, SIGKILL);
}

int peek_child(pid_t pid, bool block) noexcept {
    siginfo_t info{};
    const int flags = WEXITED | WNOWAIT | (block ? 0 : WNOHANG);
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, flags) != 0) {
        if (errno != EINTR) return -errno;  // EINTR: a signal came first; ask again
    }
    return info.si_pid != 0 ? 1 : 0;
}

int reap_child(pid_t pid) noexcept {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -errno;  // EINTR: a signal came first; wait again
    }
    return status;
}

}  // namespace process
