#include "process/child_registry.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "process/core/child_calls.h"
#include "process/core/orphans.h"
#include "process/core/stopping.h"
#include "process/job.h"
#include "process/watchdog.h"

namespace process {
namespace {

struct Registry {
    std::mutex lock;
    std::map<ProcessId, JobId> children;  // unreaped group leaders and their job
    std::condition_variable starts_ended;
};

// Starts announced and not ended; changed under the registry's lock, and read by a signal
// handler too, hence a constant-initialised atomic outside the lazily made registry.
constinit std::atomic<int> pending_starts{0};

constexpr int kGroupsGoneLimitMs = 500;
// A start takes a spawn's time; the bound only keeps a start that hangs from hanging the run.
constexpr std::chrono::seconds kStartsLimit{5};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

bool announce_child_start() noexcept {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    // Counted before the look at the stopping state: an immediate exit enters that state before
    // it looks at the count, so either it waits for this start or this start sees it.
    pending_starts.fetch_add(1);
    if (!stopping()) return true;
    pending_starts.fetch_sub(1);
    r.starts_ended.notify_all();
    return false;
}

void end_child_start() noexcept {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    pending_starts.fetch_sub(1);
    r.starts_ended.notify_all();
}

bool child_starts_pending() noexcept {
    return pending_starts.load() != 0;
}

void register_child(ProcessId pid) noexcept {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    r.children[pid] = current_job();
    watch_group(pid);
    // Checked under the lock that end_all_children and kill_job_children take after the run
    // entered the stopping state or the job was marked cancelled, so a child registered after
    // their kill is killed here.
    if (stopping() || current_job_cancelled()) kill_group(pid);
}

ChildWait wait_child(ProcessId pid, bool block) noexcept {
    // Look without reaping first: the pid stays reserved until the reap below, which happens
    // under the lock that every kill through the registry also takes.
    const int ended = peek_child(pid, block);
    if (ended < 0) return {ChildWait::State::error, 0, -ended};
    if (ended == 0) return {ChildWait::State::running, 0, 0};
    Registry& r = registry();
    int status = 0;
    int error = 0;
    {
        std::lock_guard guard(r.lock);
        end_group_of_ended_leader(pid);
        error = reap_child(pid, status);
        r.children.erase(pid);
        // Reaped, its id may be reused: the watchdog must not kill that group any more.
        unwatch_group(pid);
    }
    if (error != 0) return {ChildWait::State::error, 0, error};
    settle_reaped_group(pid, kGroupsGoneLimitMs);
    return {ChildWait::State::ended, status, 0};
}

void kill_child(ProcessId pid) noexcept {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    if (r.children.contains(pid)) kill_group(pid);
}

void kill_job_children(JobId job) noexcept {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    for (const auto& [pid, owner] : r.children) {
        if (owner == job) kill_group(pid);
    }
}

void end_all_children() noexcept {
    Registry& r = registry();
    enter_stopping();
    std::unique_lock guard(r.lock);
    // A child started but not registered yet would escape the kill below: where orphans are not
    // adopted nothing else finds it once the run has ended. No new start begins from here on.
    r.starts_ended.wait_for(guard, kStartsLimit, [&] { return pending_starts.load() == 0; });
    for (const auto& [pid, owner] : r.children) kill_group(pid);
    // Registered leaders and adopted orphans alike are our unreaped children, so their pids
    // cannot have been reused: signalling them by pid is safe.
    std::vector<ProcessId> groups;
    int status = 0;
    for (const auto& [pid, owner] : r.children) {
        reap_child(pid, status);
        unwatch_group(pid);
        groups.push_back(pid);
    }
    r.children.clear();
    for (int round = 0; round < 100; ++round) {
        const std::vector<ProcessId> pids = unreaped_children();
        if (pids.empty()) break;
        for (ProcessId pid : pids) kill_process(pid);
        for (ProcessId pid : pids) reap_child(pid, status);
    }
    // The rest of each group goes a moment after the kill; where orphans are not adopted and
    // reaped above, nothing else waits for them before their sandboxes are removed. A zombie
    // nobody reaps counts as left, hence the short bound: a killed process writes nothing.
    await_groups_gone(groups.data(), groups.size(), kGroupsGoneLimitMs);
}

}  // namespace process
