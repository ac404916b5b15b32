#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace process {

/// The most the suite keeps of one stream a child writes (a tool's standard output or error, a
/// poller's output, a poller's captured lines). A child may write more: the rest is read and
/// dropped, so the child never stalls, and the run fails. 64 MiB is the largest output a test
/// of ours needs; each test running at once may keep two such streams.
inline constexpr std::size_t STREAM_CAP = std::size_t{64} << 20;

/// How long a child's output pipes may stay open after the child has exited (held by a process
/// it left behind) before the reader stops reading them and reports it.
inline constexpr std::chrono::milliseconds PIPE_CLOSE_GRACE{5000};

/// How often a child whose pipes are open and quiet is probed for its end: an ending child closes
/// its pipes and wakes the reader at once; only one that leaves them open past its exit (or runs
/// long) is ever probed.
inline constexpr std::chrono::milliseconds EXIT_PROBE{100};

/// Appends `more` to `kept` unless that would pass STREAM_CAP; false when it did not fit. The
/// capacity never grows past the cap either.
bool append_within_cap(std::string& kept, std::string_view more);

}  // namespace process
