#pragma once

#include <algorithm>
#include <chrono>

namespace process {

/// The time a task has for trying its steps again while something else holds up what they work
/// on for a moment: a file that a virus scanner, an indexer or a process that is still ending
/// has open. One budget serves a whole task (the removal of a tree, say), so however many of its
/// steps meet such a hold-up, the task gives up about `limit` after its start. The deadline is
/// read from a clock, never counted in pauses: a pause may last longer than asked (Windows
/// sleeps in steps of about 15.6 ms).
class RetryBudget {
  public:
    using Clock = std::chrono::steady_clock;

    /// Where the budget reads the time and pauses; tests give their own, so nothing waits.
    class Timer {
      public:
        virtual Clock::time_point now() = 0;
        virtual void pause(Clock::duration length) = 0;

      protected:
        ~Timer() = default;
    };

    /// The steady clock and a sleep of the calling thread.
    static Timer& system_timer() noexcept;

    /// The first pause between two tries of a step, and the longest: a hold-up that ends is
    /// noticed within 50 ms.
    static constexpr std::chrono::milliseconds kFirstPause{1};
    static constexpr std::chrono::milliseconds kLongestPause{50};

    explicit RetryBudget(Clock::duration limit, Timer& timer = system_timer())
        : timer_(timer), end_(timer.now() + limit) {}

    /// Runs `step` (0, or an error code) until it gives 0, or an error for which `held_up` is
    /// false, or the budget is spent; between two tries it pauses, 1 ms at first and twice as
    /// long each time up to 50 ms, never past the budget's end, where it tries once more. A step
    /// that starts once the budget is spent is tried once. Returns the last try's result.
    template <typename Step, typename HeldUp>
    int run(Step&& step, HeldUp&& held_up) {
        Clock::duration pause = kFirstPause;
        for (;;) {
            const int error = step();
            if (error == 0 || !held_up(error) || !pause_before_retry(pause)) return error;
        }
    }

  private:
    /// Pauses `pause` (at most until the end) and doubles it for the next time; false, without
    /// a pause, once the budget is spent.
    bool pause_before_retry(Clock::duration& pause) {
        const Clock::time_point now = timer_.now();
        if (now >= end_) return false;
        timer_.pause(std::min(pause, end_ - now));
        pause = std::min<Clock::duration>(pause * 2, kLongestPause);
        return true;
    }

    Timer& timer_;
    Clock::time_point end_;
};

}  // namespace process
