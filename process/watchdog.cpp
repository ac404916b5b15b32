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
// is left in it is still found by its HOME. The one window left: a run killed between a reap
// and the watchdog's reading of it, with the id reused meanwhile, which takes a pid wrap-around
// within milliseconds.

#include "process/watchdog.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <set>
#include <string>

#include "process/home_sweep.h"
#include "process/tree_removal.h"

namespace process {
namespace {

// Records on the pipe: one letter, the payload, a NUL (paths cannot hold one).
constexpr char kGroup = 'G';
constexpr char kGroupGone = 'g';
constexpr char kSandbox = 'S';
constexpr char kSandboxLeft = 's';
constexpr char kGoodbye = 'Q';

constexpr int kGoodbyeWaitMs = 2000;

struct Channel {
    std::mutex lock;  // one record per write, whole, whatever its length
    int fd = -1;
    int gone = -1;  // reads end of file once the watchdog has ended
};

Channel& channel() {
    static Channel c;
    return c;
}

void send(char kind, const std::string& payload) noexcept {
    Channel& c = channel();
    std::lock_guard guard(c.lock);
    if (c.fd < 0) return;
    std::string record(1, kind);
    record += payload;
    record += '\0';
    std::size_t done = 0;
    while (done < record.size()) {
        const ssize_t wrote = ::write(c.fd, record.data() + done, record.size() - done);
        if (wrote < 0 && errno == EINTR) continue;  // retried: a signal may interrupt a write
        if (wrote <= 0) {
            // The watchdog is gone; there is nobody left to tell.
            ::close(c.fd);
            c.fd = -1;
            return;
        }
        done += static_cast<std::size_t>(wrote);
    }
}

/// What the watchdog has learnt so far.
struct Watched {
    std::set<pid_t> groups;
    std::set<std::string> sandboxes;
};

void clean_up(const Watched& watched) {
    // Groups first: one signal each ends every process still in them.
    for (pid_t group : watched.groups) ::kill(-group, SIGKILL);
    kill_processes_at_home(watched.sandboxes);
    for (const std::string& path : watched.sandboxes) remove_tree(path);
    // A process that was past its fork when the first look ran may have written since.
    if (kill_processes_at_home(watched.sandboxes) > 0) {
        for (const std::string& path : watched.sandboxes) remove_tree(path);
    }
}

/// The watchdog's whole life: read records until the pipe closes; without a goodbye, clean up.
[[noreturn]] void watch(int input) {
    Watched watched;
    std::string pending;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(input, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        pending.append(buffer, static_cast<std::size_t>(got));
        std::size_t end;
        while ((end = pending.find('\0')) != std::string::npos) {
            const char kind = pending[0];
            const std::string payload = pending.substr(1, end - 1);
            pending.erase(0, end + 1);
            switch (kind) {
                case kGroup:
                    watched.groups.insert(std::stoi(payload));
                    break;
                case kGroupGone:
                    watched.groups.erase(std::stoi(payload));
                    break;
                case kSandbox:
                    watched.sandboxes.insert(payload);
                    break;
                case kSandboxLeft:
                    watched.sandboxes.erase(payload);
                    break;
                case kGoodbye:
                    ::_exit(0);
                default:
                    break;
            }
        }
    }
    clean_up(watched);
    ::_exit(0);
}

/// Runs in the forked child: detaches from everything of the run's but the two pipes.
[[noreturn]] void become_watchdog(const std::string& name, int input, int alive) {
    ::setsid();
    if (::fork() != 0) ::_exit(0);  // the grandchild is no child of the run
    ::prctl(PR_SET_NAME, name.c_str(), 0, 0, 0);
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
    ::close_range(5, ~0U, 0);
    input = 3;
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    watch(input);
}

}  // namespace

bool start_watchdog(const std::string& name) noexcept {
    int ends[2];
    int alive[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    if (::pipe2(alive, O_CLOEXEC) != 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return false;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        for (int fd : {ends[0], ends[1], alive[0], alive[1]}) ::close(fd);
        return false;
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
    Channel& c = channel();
    std::lock_guard guard(c.lock);
    c.fd = ends[1];
    c.gone = alive[0];
    return true;
}

void watch_group(pid_t group) noexcept {
    send(kGroup, std::to_string(group));
}

void unwatch_group(pid_t group) noexcept {
    send(kGroupGone, std::to_string(group));
}

void watch_sandbox(const std::string& path) noexcept {
    send(kSandbox, path);
}

void unwatch_sandbox(const std::string& path) noexcept {
    send(kSandboxLeft, path);
}

void dismiss_watchdog() noexcept {
    send(kGoodbye, "");
    Channel& c = channel();
    std::lock_guard guard(c.lock);
    if (c.fd >= 0) ::close(c.fd);
    c.fd = -1;
    if (c.gone < 0) return;
    // Waits for the watchdog's end, so that a run that has ended leaves no process of its own;
    // bounded, since a watchdog that hangs must not hang the run.
    pollfd end{c.gone, POLLIN, 0};
    char ignored;
    while (::poll(&end, 1, kGoodbyeWaitMs) > 0 && ::read(c.gone, &ignored, 1) > 0) {
    }
    ::close(c.gone);
    c.gone = -1;
}

}  // namespace process
