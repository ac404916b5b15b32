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
/// it left behind) before the suite stops reading them and fails the run.
inline constexpr std::chrono::milliseconds PIPE_CLOSE_GRACE{5000};

/// Appends `more` to `kept` unless that would pass STREAM_CAP; false when it did not fit. The
/// capacity never grows past the cap either.
bool append_within_cap(std::string& kept, std::string_view more);

/// "cannot keep the standard output of vorl: it is larger than 64 MiB, the most the suite keeps
/// of one stream".
std::string over_cap_message(std::string_view program, std::string_view stream);

/// "vorl exited, but a process it left kept its standard output open for 5 s" (or "standard
/// error", or "standard output and standard error").
std::string held_open_message(std::string_view program, bool stdout_held, bool stderr_held);

/// A duration as messages show it: "5 s", or "300 ms" when not whole seconds.
std::string describe_duration(std::chrono::milliseconds duration);

}  // namespace process
