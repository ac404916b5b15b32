#include "process/core/streams_loop.h"

#include <algorithm>

#include "process/stream_limits.h"

namespace process {
namespace {

using Clock = std::chrono::steady_clock;

/// The end of a child whose pipes are served, as the loop watches it: the child is probed every
/// EXIT_PROBE and at the deadline; once it has exited, its output may stay open for
/// PIPE_CLOSE_GRACE.
class ExitWatch {
  public:
    ExitWatch(Subprocess& child, std::optional<Clock::time_point> deadline)
        : child_(child), deadline_(deadline), next_probe_(Clock::now() + EXIT_PROBE) {}

    /// Probes the child when a probe is due at `now`: why serving must stop now (the grace
    /// after its exit has passed, or the deadline came while it runs), nothing while it may go
    /// on, or the error of the probe.
    Result<std::optional<StreamsEnd>> check(Clock::time_point now) {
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

    /// Whether the child has been seen to exit.
    bool exited() const { return exited_; }

    /// When to look again: the next probe or the deadline, or the end of the grace.
    Clock::time_point wake() const {
        if (exited_) return grace_end_;
        return deadline_ ? std::min(next_probe_, *deadline_) : next_probe_;
    }

  private:
    Subprocess& child_;
    std::optional<Clock::time_point> deadline_;
    bool exited_ = false;
    Clock::time_point grace_end_{};
    Clock::time_point next_probe_;
};

}  // namespace

Result<StreamsEnd> serve_until_end(ServedPipes& pipes, Subprocess& child,
                                   std::optional<Clock::time_point> deadline) {
    ExitWatch watch(child, deadline);
    for (;;) {
        // Once the child has gone, input nobody reads any more is dropped.
        if (watch.exited() && pipes.writing()) pipes.drop_input();
        if (!pipes.reading() && !pipes.writing()) return StreamsEnd::closed;

        const Clock::time_point now = Clock::now();
        const bool had_exited = watch.exited();
        Result<std::optional<StreamsEnd>> stop = watch.check(now);
        if (!stop.ok()) return stop.error();
        if (stop.value()) return *stop.value();
        if (watch.exited() != had_exited) continue;  // drop the input first

        const Clock::time_point wake = watch.wake();
        const auto timeout = wake <= now ? std::chrono::milliseconds(0)
                                         : std::chrono::ceil<std::chrono::milliseconds>(wake - now);
        Result<Done> served = pipes.serve(timeout);
        if (!served.ok()) return served.error();
    }
}

}  // namespace process
