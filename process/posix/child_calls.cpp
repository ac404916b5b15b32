#include "process/core/child_calls.h"

#include <signal.h>
#include <sys/wait.h>
#include <time.h>

#include <cerrno>
#include <type_traits>

#include "process/exit_status.h"

namespace process {

static_assert(std::is_same_v<ProcessId, pid_t>, "ProcessId holds a pid as it is");

void kill_group(ProcessId group) noexcept {
    ::kill(-group, SIGKILL);
}

void kill_process(ProcessId pid) noexcept {
    ::kill(pid, SIGKILL);
}

void await_groups_gone(const ProcessId* groups, std::size_t count, int limit_ms) noexcept {
    constexpr int kStepMs = 5;
    const timespec step{0, kStepMs * 1000000L};
    for (int waited = 0; waited < limit_ms; waited += kStepMs) {
        bool any_left = false;
        for (std::size_t i = 0; i < count && !any_left; ++i) {
            any_left = ::kill(-groups[i], 0) == 0 || errno == EPERM;
        }
        if (!any_left) return;
        ::nanosleep(&step, nullptr);
    }
}

void settle_reaped_group(ProcessId, int) noexcept {
    // A killed process group is waited for at the run's end (await_groups_gone); a sandbox
    // goes whether or not one of its files is still open.
}

int peek_child(ProcessId pid, bool block) noexcept {
    siginfo_t info{};
    const int flags = WEXITED | WNOWAIT | (block ? 0 : WNOHANG);
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, flags) != 0) {
        if (errno != EINTR) return -errno;  // EINTR: a signal came first; ask again
    }
    return info.si_pid != 0 ? 1 : 0;
}

int reap_child(ProcessId pid, int& status) noexcept {
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return errno;  // EINTR: a signal came first; wait again
    }
    return 0;
}

int no_such_child_error() noexcept {
    return ECHILD;
}

ExitStatus ExitStatus::from_wait_status(int wait_status) {
    if (WIFSIGNALED(wait_status)) return ExitStatus{Kind::signaled, WTERMSIG(wait_status)};
    return ExitStatus{Kind::exited, WEXITSTATUS(wait_status)};
}

}  // namespace process
