#include "process/child_registry.h"

#include <dirent.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "process/stopping.h"
#include "process/watchdog.h"

namespace process {
namespace {

struct Registry {
    std::mutex lock;
    std::map<pid_t, JobId> children;  // unreaped group leaders and their job
};

Registry& registry() {
    static Registry r;
    return r;
}

// Children of this process that it has not reaped, orphans it adopted included.
std::vector<pid_t> own_children() {
    std::vector<pid_t> pids;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return pids;
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream list(std::string("/proc/self/task/") + entry->d_name + "/children");
        pid_t pid = 0;
        while (list >> pid) pids.push_back(pid);
    }
    closedir(tasks);
    return pids;
}

}  // namespace

void adopt_orphans() noexcept {
    prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
}

void register_child(pid_t pid) noexcept {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    r.children[pid] = current_job();
    watch_group(pid);
    // Checked under the lock that end_all_children and kill_job_children take after the run
    // entered the stopping state or the job was marked cancelled, so a child registered after
    // their kill is killed here.
    if (stopping() || current_job_cancelled()) kill(-pid, SIGKILL);
}

ChildWait wait_child(pid_t pid, bool block) noexcept {
    siginfo_t info{};
    const int flags = WEXITED | WNOWAIT | (block ? 0 : WNOHANG);
    // Look without reaping first: the pid stays reserved until the reap below, which happens
    // under the lock that every kill through the registry also takes.
    while (waitid(P_PID, static_cast<id_t>(pid), &info, flags) != 0) {
        if (errno != EINTR) return {ChildWait::State::error, 0, errno};  // EINTR: retry
    }
    if (info.si_pid == 0) return {ChildWait::State::running, 0, 0};
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    int status = 0;
    pid_t reaped;
    while ((reaped = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    r.children.erase(pid);
    // Reaped, its id may be reused: the watchdog must not kill that group any more.
    unwatch_group(pid);
    if (reaped < 0) return {ChildWait::State::error, 0, errno};
    return {ChildWait::State::ended, status, 0};
}

void kill_child(pid_t pid) noexcept {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    if (r.children.contains(pid)) kill(-pid, SIGKILL);
}

void kill_job_children(JobId job) noexcept {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    for (const auto& [pid, owner] : r.children) {
        if (owner == job) kill(-pid, SIGKILL);
    }
}

void end_all_children() noexcept {
    Registry& r = registry();
    enter_stopping();
    std::lock_guard guard(r.lock);
    for (const auto& [pid, owner] : r.children) kill(-pid, SIGKILL);
    // Registered leaders and adopted orphans alike are our unreaped children, so their pids
    // cannot have been reused: signalling them by pid is safe.
    for (int round = 0; round < 100; ++round) {
        const std::vector<pid_t> pids = own_children();
        if (pids.empty()) break;
        for (pid_t pid : pids) kill(pid, SIGKILL);
        for (pid_t pid : pids) {
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
            if (r.children.erase(pid) != 0) unwatch_group(pid);
        }
    }
    for (const auto& [pid, owner] : r.children) unwatch_group(pid);
    r.children.clear();
}

}  // namespace process
