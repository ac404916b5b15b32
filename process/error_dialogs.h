#pragma once

namespace process {

/// From now on neither this process nor any child it starts waits for a person when it crashes
/// or misses a library: the system ends it with an exit code instead of opening a window about
/// it (on Windows the error mode, which children inherit; POSIX systems open no such windows).
/// Call it at the start of the run, before the first child starts.
void turn_off_error_dialogs() noexcept;

}  // namespace process
