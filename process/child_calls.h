#pragma once

#include <sys/types.h>

#include <cstddef>

namespace process {

// The POSIX calls that wait for and signal the run's children, for the child registry and
// Subprocess; the bookkeeping around them lives in child_registry.cpp.

/// Sends SIGKILL to every process of the process group `group`.
void kill_group(pid_t group) noexcept;

/// Sends SIGKILL to the process `pid`.
void kill_process(pid_t pid) noexcept;

/// Waits until no process is left in any of the process groups `groups` (a killed process goes
/// a moment after the kill; a zombie counts until it is reaped), or until `limit_ms` milliseconds
/// have passed, so that nothing of theirs still writes when what they used is removed.
void await_groups_gone(const pid_t* groups, std::size_t count, int limit_ms) noexcept;

/// Whether the child `pid` has ended, without reaping it, so its pid and process group id stay
/// reserved: 1 ended, 0 still running (only when `block` is false: else it waits for the end),
/// or -errno. EINTR is retried.
int peek_child(pid_t pid, bool block) noexcept;

/// Reaps the child `pid`, waiting for its end; its raw wait status, or -errno when there was no
/// such child. EINTR is retried.
int reap_child(pid_t pid) noexcept;

}  // namespace process
