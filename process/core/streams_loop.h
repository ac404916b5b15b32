#pragma once

#include <chrono>
#include <optional>

#include "process/child_streams.h"
#include "process/result.h"
#include "process/subprocess.h"

namespace process {

/// The end of a child whose streams serve_streams serves, as the loop watches it: the child is
/// probed every EXIT_PROBE and at the deadline; once it has exited, its output may stay open for
/// PIPE_CLOSE_GRACE. The same on every system; the loops that wait on the pipes are not.
class ExitWatch {
  public:
    using Clock = std::chrono::steady_clock;

    ExitWatch(Subprocess& child, std::optional<Clock::time_point> deadline);

    /// Probes the child when a probe is due at `now`: why serving must stop now (the grace
    /// after its exit has passed, or the deadline came while it runs), nothing while it may go
    /// on, or the error of the probe.
    Result<std::optional<StreamsEnd>> check(Clock::time_point now);
    /// Whether the child has been seen to exit.
    bool exited() const { return exited_; }
    /// When to look again: the next probe or the deadline, or the end of the grace.
    Clock::time_point wake() const;

  private:
    Subprocess& child_;
    std::optional<Clock::time_point> deadline_;
    bool exited_ = false;
    Clock::time_point grace_end_{};
    Clock::time_point next_probe_;
};

}  // namespace process
