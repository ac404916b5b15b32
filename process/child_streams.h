#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "process/child_output.h"
#include "process/result.h"
#include "process/subprocess.h"

namespace process {

/// Why serving a child's pipes stopped.
enum class StreamsEnd {
    closed,           ///< both output pipes reached their end
    held_after_exit,  ///< the child exited, but its output stayed open for PIPE_CLOSE_GRACE
    deadline,         ///< the deadline came while the child still ran
};

/// Serves a child's three pipes in one poll loop on the calling thread: writes `input` to its
/// standard input without blocking and then closes it (a child that stops reading ends the
/// writing, which is no error), and reads its standard output and error into `output` at the
/// same time, so that no pipe can stall the child. Stops early when the child has exited and
/// its output is still open PIPE_CLOSE_GRACE later (the pipes still open stay with the child,
/// unread), or at `deadline` while the child runs. Never reaps the child; a read error ends
/// that stream with its bytes dropped.
Result<StreamsEnd> serve_streams(Subprocess& child, std::string_view input,
                                 std::optional<std::chrono::steady_clock::time_point> deadline,
                                 ChildOutput& output);

}  // namespace process
