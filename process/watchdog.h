#pragma once

#include <string>

#include "process/process_id.h"

namespace process {

/// Starts the guard that cleans up after a run that ends without running its own clean-up
/// (SIGKILL, a second interrupt): a small process named `name`, out of reach of whatever ends the
/// run: on POSIX systems a fork in a session of its own, so that a kill of the run's process
/// group does not reach it (the system keeps 15 bytes of the name); on Windows this program
/// started again outside the run's job, which it holds. It learns every process group and
/// sandbox of the run over a pipe; when the pipe closes without a goodbye, it ends those groups
/// (on Windows the run's job) and every process whose HOME is one of those sandboxes, where the
/// system can find them (home_sweep), then removes the sandboxes. Call it once, at the start of
/// a run, before any thread exists (it forks) and before adopt_orphans. Returns false when it
/// could not be started; the run then goes on without the guard.
bool start_watchdog(const std::string& name) noexcept;

/// Tells the watchdog about a process group, or that it is gone (its leader reaped, so its id
/// may be reused and must not be killed any more). No-ops when no watchdog runs.
void watch_group(ProcessId group) noexcept;
void unwatch_group(ProcessId group) noexcept;

/// Tells the watchdog about a sandbox to remove, or that it must be left alone from now on.
void watch_sandbox(const std::string& path) noexcept;
void unwatch_sandbox(const std::string& path) noexcept;

/// The clean goodbye: the run has done its own clean-up, and the watchdog ends doing nothing.
void dismiss_watchdog() noexcept;

}  // namespace process
