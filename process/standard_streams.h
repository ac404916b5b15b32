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
/// "\r\n" for "\n" (Windows' C runtime translates in text mode; POSIX systems never do).
void write_standard_streams_as_bytes() noexcept;

/// While it lives, a console that this program's standard output or error writes to shows the
/// bytes written as UTF-8. On Windows a console shows them in its output code page, which is
/// seldom UTF-8 (in code page 437 the two bytes of "ë" show as "├½"): it sets that page to UTF-8
/// and gives the console the page it had back at its end, or at restore_console_output(). The page
/// belongs to the console, not to the process: the programs this one starts on the same console
/// see UTF-8 meanwhile too. A terminal of a POSIX system takes the bytes as they are: nothing
/// to do there.
class Utf8ConsoleOutput {
  public:
    Utf8ConsoleOutput() noexcept;
    ~Utf8ConsoleOutput() {
        if (changed_) restore_console_output();
    }
    Utf8ConsoleOutput(const Utf8ConsoleOutput&) = delete;
    Utf8ConsoleOutput& operator=(const Utf8ConsoleOutput&) = delete;

    /// Gives the console back the output code page it had before a Utf8ConsoleOutput set it,
    /// at once, for a process about to end without returning (std::_Exit; an InterruptHandler
    /// calls it before it ends the process). Safe to call from any thread, and more than once.
    static void restore_console_output() noexcept;

  private:
    bool changed_ = false;
};

/// From now on, a write to a pipe whose reading end is closed fails with EPIPE instead of
/// ending the process with SIGPIPE, on the calling thread and on every thread it starts later;
/// so a closed standard output is an error to report. Call it before any other thread starts.
/// (Windows never ends a process for such a write: nothing to do there.)
void turn_broken_pipes_into_errors() noexcept;

}  // namespace process
