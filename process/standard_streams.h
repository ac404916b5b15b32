#pragma once

namespace process {

/// The file descriptors of this process's standard streams.
inline constexpr int STANDARD_INPUT = 0;
inline constexpr int STANDARD_OUTPUT = 1;
inline constexpr int STANDARD_ERROR = 2;

/// Whether `fd` is open on a terminal.
bool is_terminal(int fd) noexcept;

/// From now on, a write to a pipe whose reading end is closed fails with EPIPE instead of
/// ending the process with SIGPIPE, on the calling thread and on every thread it starts later;
/// so a closed standard output is an error to report. Call it before any other thread starts.
void turn_broken_pipes_into_errors() noexcept;

}  // namespace process
