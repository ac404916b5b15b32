#pragma once

#include <string>

namespace process {

/// Records a temporary directory that a test owns, so an interrupted run can remove it.
void track_sandbox(const std::string& path);

/// Forgets a directory whose owner has removed it (or is about to).
void untrack_sandbox(const std::string& path);

/// Removes every tracked directory with its contents, ignoring errors.
void remove_tracked_sandboxes() noexcept;

}  // namespace process
