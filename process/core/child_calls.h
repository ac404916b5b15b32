#pragma once

#include <cstddef>

#include "process/process_id.h"

namespace process {

// The system calls that wait for and end the run's children, for the child registry and
// Subprocess; the bookkeeping around them lives in child_registry.cpp. A "group" is what ends
// with a child: its process group on POSIX, the job object it was started in on Windows. A
// family's child_calls.cpp also defines ExitStatus::from_wait_status (exit_status.h), since only
// it knows what its wait's raw status means.

/// Ends every process of the group of the child `group` at once (SIGKILL to the process group;
/// TerminateJobObject on the child's job).
void kill_group(ProcessId group) noexcept;

/// Ends the process `pid` at once.
void kill_process(ProcessId pid) noexcept;

/// Waits until no process is left in any of the groups of `groups` (a killed process goes a
/// moment after the kill; a zombie counts until it is reaped), or until `limit_ms` milliseconds
/// have passed, so that nothing of theirs still writes when what they used is removed.
void await_groups_gone(const ProcessId* groups, std::size_t count, int limit_ms) noexcept;

/// Called after the child `pid` was reaped, without the registry's lock, so that no other
/// start, reap or kill waits meanwhile: waits until what a kill ended in its group is gone, at
/// most `limit_ms` milliseconds, so that nothing of theirs still holds a file of what is
/// removed next. On Windows the processes of the child's job end a moment after the kill, and
/// nothing can wait for them once the job is closed; on POSIX systems nothing waits here
/// (end_all_children waits for the groups with await_groups_gone).
void settle_reaped_group(ProcessId pid, int limit_ms) noexcept;

/// Whether the child `pid` has ended, without reaping it, so its id and group stay reserved:
/// 1 ended, 0 still running (only when `block` is false: else it waits for the end), or minus
/// the system's error code. EINTR is retried.
int peek_child(ProcessId pid, bool block) noexcept;

/// Reaps the child `pid`, waiting for its end, and stores its raw status (what
/// ExitStatus::from_wait_status reads) in `status`; 0, or the system's error code when there
/// was no such child. EINTR is retried.
int reap_child(ProcessId pid, int& status) noexcept;

/// The system's error code for a child that is not there (ECHILD on POSIX).
int no_such_child_error() noexcept;

}  // namespace process
