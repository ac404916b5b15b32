// Why a watchdog process and not PR_SET_PDEATHSIG plus a sweep at the next start:
// - PDEATHSIG fires when the spawning thread ends, not the process, and children are started
//   from worker threads; it reaches only direct children, and is cleared when they change their
//   credentials: a daemon in a session of its own, or a grandchild, never gets it.
// - A sweep at the next start needs a next start: a CI job killed for its time limit is not run
//   again on that machine, so its sandboxes would stay for good.
// - The watchdog acts within milliseconds of the run's death, knows exactly which sandboxes and
//   groups belonged to the run, and finds the daemons by their HOME (see home_sweep.h).
// It lives in a session of its own (a kill of the run's process group or a terminal's ^C does
// not take it along) and it is forked twice, before the run makes itself the reaper of its
// orphans, so it is not a child of the run and the end-of-run kill of every child spares it.
// A group is forgotten as soon as its leader is reaped, since its id may then be reused; what
// is left in it is still found by its HOME where the system lets it (home_sweep.h), and was
// ended at that reap where it does not (orphans.h). The one window left: a run killed between a
// reap and the watchdog's reading of it, with the id reused meanwhile, which takes a pid
// wrap-around within milliseconds.

#include "process/core/watchdog_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include "process/core/child_calls.h"
#include "process/core/home_sweep.h"
#include "process/file_descriptor.h"
#include "process/posix/descriptor_extras.h"
#include "process/thread_name.h"
#include "process/tree_removal.h"

namespace process {
namespace {

constexpr int kGroupsGoneLimitMs = 500;

/// Reads its end of file once the watchdog has ended; open from its start until it is awaited.
FileDescriptor& watchdog_gone() {
    static FileDescriptor gone;
    return gone;
}

void clean_up(const WatchedRun& run) {
    // Groups first: one signal each ends every process still in them.
    for (ProcessId group : run.groups) ::kill(-group, SIGKILL);
    // A killed process goes a moment after the kill: none may write into a sandbox after its
    // removal below. A zombie that nobody reaps yet counts as left, hence the short bound.
    const std::vector<ProcessId> groups(run.groups.begin(), run.groups.end());
    await_groups_gone(groups.data(), groups.size(), kGroupsGoneLimitMs);
    kill_processes_at_home(run.sandboxes);
    for (const std::string& path : run.sandboxes) remove_tree(path);
    // A process that was past its fork when the first look ran may have written since.
    if (kill_processes_at_home(run.sandboxes) > 0) {
        for (const std::string& path : run.sandboxes) remove_tree(path);
    }
}

/// The watchdog's whole life: read records until the pipe closes; without a goodbye, clean up.
[[noreturn]] void watch(int input) {
    WatchedRun run;
    std::string pending;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(input, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        pending.append(buffer, static_cast<std::size_t>(got));
        take_records(pending, run);
        if (run.goodbye) ::_exit(0);
    }
    clean_up(run);
    ::_exit(0);
}

/// Runs in the forked child: detaches from everything of the run's but the two pipes.
[[noreturn]] void become_watchdog(const std::string& name, int input, int alive) {
    ::setsid();
    if (::fork() != 0) ::_exit(0);  // the grandchild is no child of the run
    // Its only thread: the process's name in listings.
    name_this_thread(name);
    if (::chdir("/") != 0) {
        // Only to keep no folder busy; the watchdog works with absolute paths anyway.
    }
    // Only the two pipe ends stay open, as 3 and 4 (copied out of the way first, as either may
    // be 0 to 4 now). The run's standard streams go: holding them would keep a reader of them
    // waiting for the end of a process it has never heard of.
    const int input_copy = ::fcntl(input, F_DUPFD_CLOEXEC, 5);
    const int alive_copy = ::fcntl(alive, F_DUPFD_CLOEXEC, 5);
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    for (int fd = 0; fd <= 2; ++fd) ::dup2(null, fd);
    ::dup2(input_copy, 3);
    ::dup2(alive_copy, 4);
    close_descriptors_from(5);
    input = 3;
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    watch(input);
}

}  // namespace

FileDescriptor launch_watchdog(const std::string& name) noexcept {
    int ends[2];
    int alive[2];
    if (make_cloexec_pipe(ends) != 0) return {};
    if (make_cloexec_pipe(alive) != 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return {};
    }
    const pid_t child = ::fork();
    if (child < 0) {
        for (int fd : {ends[0], ends[1], alive[0], alive[1]}) ::close(fd);
        return {};
    }
    if (child == 0) {
        ::close(ends[1]);
        ::close(alive[0]);
        become_watchdog(name, ends[0], alive[1]);
    }
    ::close(ends[0]);
    ::close(alive[1]);
    // The first child only forks the watchdog and ends at once.
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    watchdog_gone() = FileDescriptor(alive[0]);
    return FileDescriptor(ends[1]);
}

void await_watchdog_end(int limit_ms) noexcept {
    FileDescriptor& gone = watchdog_gone();
    if (!gone.is_open()) return;
    pollfd end{gone.get(), POLLIN, 0};
    char ignored;
    while (::poll(&end, 1, limit_ms) > 0 && ::read(gone.get(), &ignored, 1) > 0) {
    }
    gone.close();
}

}  // namespace process
