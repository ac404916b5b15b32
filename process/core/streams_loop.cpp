#include "process/core/exit_watch.h"

#include <algorithm>

#include "process/stream_limits.h"

namespace process {

ExitWatch::ExitWatch(Subprocess& child, std::optional<Clock::time_point> deadline)
    : child_(child), deadline_(deadline), next_probe_(Clock::now() + EXIT_PROBE) {}

Result<std::optional<StreamsEnd>> ExitWatch::check(Clock::time_point now) {
    const bool deadline_passed = deadline_ && now >= *deadline_;
    if (!exited_ && (now >= next_probe_ || deadline_passed)) {
        Result<bool> ended = child_.has_ended();
        if (!ended.ok()) return ended.error();
        if (ended.value()) {
            exited_ = true;
            grace_end_ = now + PIPE_CLOSE_GRACE;
            return std::optional<StreamsEnd>();
        }
        next_probe_ = now + EXIT_PROBE;
    }
    if (exited_ && now >= grace_end_) return std::optional(StreamsEnd::held_after_exit);
    if (!exited_ && deadline_passed) return std::optional(StreamsEnd::deadline);
    return std::optional<StreamsEnd>();
}

ExitWatch::Clock::time_point ExitWatch::wake() const {
    if (exited_) return grace_end_;
    return deadline_ ? std::min(next_probe_, *deadline_) : next_probe_;
}

}  // namespace process
