#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "process/result.h"
#include "process/subprocess.h"

namespace process {

/// One output stream of a child, as much of it as is kept.
struct KeptStream {
    std::string bytes;       ///< what the child wrote, at most STREAM_CAP bytes
    bool over_cap = false;   ///< more than STREAM_CAP came; the rest was read and dropped
    bool held_open = false;  ///< still open when reading stopped
};

/// Why serving a child's pipes stopped.
enum class StreamsEnd {
    closed,           ///< both output pipes reached their end
    held_after_exit,  ///< the child exited, but its output stayed open for PIPE_CLOSE_GRACE
    deadline,         ///< the deadline came while the child still ran
};

/// What serve_streams saw.
struct ServedStreams {
    StreamsEnd end = StreamsEnd::closed;
    KeptStream out;
    KeptStream err;
};

/// Serves a child's three pipes in one poll loop on the calling thread: writes `input` to its
/// standard input without blocking and then closes it (a child that stops reading ends the
/// writing, which is no error), and reads its standard output and error to their ends at the
/// same time, so that no pipe can stall the child. Stops early when the child has exited and
/// its output is still open PIPE_CLOSE_GRACE later, or at `deadline` while the child runs. Never
/// reaps the child; a read error ends that stream with its bytes dropped. What was read of the
/// child's output before (`so_far`) is kept in front of what comes now.
Result<ServedStreams> serve_streams(Subprocess& child, std::string_view input,
                                    std::optional<std::chrono::steady_clock::time_point> deadline,
                                    ServedStreams so_far = {});

/// Reads once from an output pipe that poll found ready and adds the bytes to `kept` (past
/// STREAM_CAP they are dropped and `over_cap` is set). False at the end of the stream or at a
/// read error, which drops the bytes kept so far; the pipe is left open either way.
bool read_into(const FileDescriptor& pipe, KeptStream& kept, char* buffer, std::size_t size);

}  // namespace process
