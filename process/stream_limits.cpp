#include "process/stream_limits.h"

#include <algorithm>

namespace process {

bool append_within_cap(std::string& kept, std::string_view more) {
    if (more.size() > STREAM_CAP - kept.size()) return false;
    const std::size_t needed = kept.size() + more.size();
    // Doubling as std::string does could reserve twice the cap for a stream just under it.
    if (needed > kept.capacity())
        kept.reserve(std::min(std::max(needed, 2 * kept.capacity()), STREAM_CAP));
    kept.append(more);
    return true;
}

std::string over_cap_message(std::string_view program, std::string_view stream) {
    return "cannot keep the " + std::string(stream) + " of " + std::string(program) +
           ": it is larger than " + std::to_string(STREAM_CAP >> 20) +
           " MiB, the most the suite keeps of one stream";
}

std::string held_open_message(std::string_view program, bool stdout_held, bool stderr_held) {
    const std::string streams = stdout_held && stderr_held ? "standard output and standard error"
                                : stdout_held              ? "standard output"
                                                           : "standard error";
    return std::string(program) + " exited, but a process it left kept its " + streams +
           " open for " + describe_duration(PIPE_CLOSE_GRACE);
}

std::string describe_duration(std::chrono::milliseconds duration) {
    if (duration.count() % 1000 == 0) return std::to_string(duration.count() / 1000) + " s";
    return std::to_string(duration.count()) + " ms";
}

}  // namespace process
