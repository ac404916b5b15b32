#pragma once

namespace process {

/// The file descriptors of this process's standard streams.
inline constexpr int STANDARD_INPUT = 0;
inline constexpr int STANDARD_OUTPUT = 1;
inline constexpr int STANDARD_ERROR = 2;

/// Whether `fd` is open on a terminal (on Windows: a console).
bool is_terminal(int fd) noexcept;

/// Whether `fd` is open on a terminal that shows the colours of ANSI escape sequences: any
/// terminal on POSIX systems; on Windows a console with virtual-terminal processing, which this
/// turns on where the console has it.
bool shows_colour(int fd) noexcept;

/// From now on the standard output and error carry the bytes written to them as they are: no
/// "\r\n" for "\n" (Windows' C runtime translates in text mode; POSIX systems never do). A
/// console shows them as the UTF-8 they are either way: on Windows write_all writes to a
/// console as UTF-16, and leaves the console's code page alone.
void write_standard_streams_as_bytes() noexcept;

/// From now on, a write to a pipe whose reading end is closed fails with EPIPE instead of
/// ending the process with SIGPIPE, on the calling thread and on every thread it starts later;
/// so a closed standard output is an error to report. Call it before any other thread starts.
/// (Windows never ends a process for such a write: nothing to do there.)
void turn_broken_pipes_into_errors() noexcept;

}  // namespace process
