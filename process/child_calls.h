#pragma once

#include <sys/types.h>

namespace process {

// The POSIX calls that wait for and signal the run's children, for the child registry and
// Subprocess; the bookkeeping around them lives in child_registry.cpp.

/// Sends SIGKILL to every process of the process group `group`.
void kill_group(pid_t group) noexcept;

/// Sends SIGKILL to the process `pid`.
void kill_process(pid_t pid) noexcept;

/// Whether the child `pid` has ended, without reaping it, so its pid and process group id stay
/// reserved: 1 ended, 0 still running (only when `block` is false: else it waits for the end),
/// or -errno. EINTR is retried.
int peek_child(pid_t pid, bool block) noexcept;

/// Reaps the child `pid`, waiting for its end; its raw wait status, or -errno when there was no
/// such child. EINTR is retried.
int reap_child(pid_t pid) noexcept;

}  // namespace process
