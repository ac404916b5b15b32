/*
 * Wraps the kill and wait calls so that peek_child can see a child's end while its pid stays
 * reserved, until reap_child gives it up.
 */
#include "process/child_calls.h"

#include <signal.h>
#include <sys/wait.h>
#include <time.h>

#include <cerrno>

namespace process {

void kill_group(pid_t group) noexcept {
    ::kill(-group, SIGKILL);
}

void kill_process(pid_t pid) noexcept {
    ::kill(pid, SIGKILL);
}

void await_groups_gone(const pid_t* groups, std::size_t count, int limit_ms) noexcept {
    constexpr int kStepMs = 5;
    const timespec step{0, kStepMs * 1000000L};
    // Counts sleeps, not real time: a limit of 12 checks at 0, 5 and 10, and a limit of 0 checks
    // nothing.
    for (int waited = 0; waited < limit_ms; waited += kStepMs) {
        bool any_left = false;
        for (std::size_t i = 0; i < count && !any_left; ++i) {
            // Signal 0 only probes; EPERM means processes remain that this one may not signal.
            any_left = ::kill(-groups[i], 0) == 0 || errno == EPERM;
        }
        if (!any_left) return;
        ::nanosleep(&step, nullptr);
    }
}

int peek_child(pid_t pid, bool block) noexcept {
    siginfo_t info{};
    const int flags = WEXITED | WNOWAIT | (block ? 0 : WNOHANG);
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, flags) != 0) {
        if (errno != EINTR) return -errno;  // EINTR: a signal came first; ask again
    }
    // With WNOHANG, waitid also succeeds while the child runs, leaving si_pid zero.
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
