#pragma once

#include <string>
#include <vector>

namespace process {

// A sandbox is a folder the run makes, or is given, for the processes it starts to work in. It
// stays tracked until the run ends, so that the end-of-run sweep and the watchdog remove
// whatever is left of it.

/// Makes the folder `path` (mode 0700, its parent must exist) and tracks it as a sandbox until
/// the run ends; 0, or the system's error code (os_error.h): CommonError::exists when something
/// is at `path` already, CommonError::cancelled once the run is stopping, else that of making
/// the folder. Making and
/// tracking are one step against the end-of-run sweep: a sandbox is either swept or never made.
int create_tracked_sandbox(const std::string& path) noexcept;

/// Tracks a sandbox made elsewhere until the run ends, so the end-of-run sweep removes whatever
/// is left of it, even what a process recreated after its owner removed it.
void track_sandbox(const std::string& path);

/// Stops tracking a sandbox that is kept on purpose: the sweep leaves it alone.
void untrack_sandbox(const std::string& path);

/// Removes every tracked sandbox that is still there (see remove_tree); a line "cannot remove
/// sandbox home PATH: REASON" for each one that could not be removed. Call it after the run's
/// processes are ended, so that none is still writing.
std::vector<std::string> remove_tracked_sandboxes() noexcept;

}  // namespace process
