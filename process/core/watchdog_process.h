#pragma once

#include <set>
#include <string>

#include "process/file_descriptor.h"
#include "process/process_id.h"

namespace process {

// The watchdog's own process; watchdog.h is the run's interface to it. The run's side of their
// pipe and the records on it are the same on every system (core/watchdog.cpp); how the watchdog
// is started and waited for, and what it does once its run has gone, are each platform family's
// (<family>/watchdog_process.cpp).

/// Starts the watchdog, named `name`, as no child of this process and out of reach of whatever
/// ends the run: the write end of the pipe it reads its records from, which no child of the run
/// inherits; a closed descriptor when it could not be started.
FileDescriptor launch_watchdog(const std::string& name) noexcept;

/// Waits, for at most about `limit_ms` milliseconds, for the end of the watchdog that
/// launch_watchdog started, once the run has closed its end of the record pipe; returns at once
/// when none was started.
void await_watchdog_end(int limit_ms) noexcept;

/// What the watchdog has learnt of its run from the records so far.
struct WatchedRun {
    std::set<ProcessId> groups;       ///< process groups of the run's children, not yet reaped
    std::set<std::string> sandboxes;  ///< folders to remove should the run go without a goodbye
    bool goodbye = false;             ///< the run has cleaned up itself: nothing is left to do
};

/// Takes the whole records at the front of `pending` into `run`, up to a goodbye, and leaves
/// what is not whole yet for the next read.
void take_records(std::string& pending, WatchedRun& run);

}  // namespace process
