#pragma once

#include "process/job_id.h"
#include "process/process_id.h"

namespace process {

/// Makes this process the reaper of its orphaned descendants, so that processes which outlive
/// the child that started them can still be found and ended when the run is over.
void adopt_orphans() noexcept;

/// Announces that the calling thread is about to start a child and register it; it calls
/// end_child_start once the child is registered or its start has failed. False, announcing
/// nothing, once the run is stopping: no child may be started then. end_all_children, and an
/// interrupt that ends the process at once, wait for the announced starts, so that no child is
/// left behind unregistered and unknown to the watchdog.
bool announce_child_start() noexcept;

/// Ends an announcement of announce_child_start.
void end_child_start() noexcept;

/// Whether an announced start has not ended yet. Async-signal-safe.
bool child_starts_pending() noexcept;

/// Records a child that the calling thread has just started as the leader of its own process
/// group, under the job the thread works for (job.h), and tells the watchdog. If that job has
/// been cancelled or the run is stopping, the group is killed at once.
void register_child(ProcessId pid) noexcept;

/// What waiting for a registered child found.
struct ChildWait {
    enum class State { running, ended, error };
    State state;
    int wait_status;  ///< with ended: the raw status (ExitStatus::from_wait_status)
    int error;        ///< with error: the system's error code
};

/// Waits for a registered child (or only probes it when `block` is false). A child that has
/// ended is reaped and forgotten under the registry's lock, so no signal sent through the
/// registry can ever reach a reused pid.
ChildWait wait_child(ProcessId pid, bool block) noexcept;

/// Sends SIGKILL to the child's process group while the child is registered and unreaped.
void kill_child(ProcessId pid) noexcept;

/// Sends SIGKILL to the process group of every registered child of `job` (Job::cancel).
void kill_job_children(JobId job) noexcept;

/// Enters the stopping state, then kills and reaps every registered child and every adopted
/// orphan. Called when the run ends, normally or by a signal; no process the run started
/// survives it, and whatever is started later is killed at once.
void end_all_children() noexcept;

}  // namespace process
