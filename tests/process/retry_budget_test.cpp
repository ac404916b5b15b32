#include "process/core/retry_budget.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = process::RetryBudget::Clock;

constexpr int kHeld = 32;  // a sharing violation, say
constexpr int kOther = 5;  // an error no waiting mends

/// A clock that moves only when paused; each pause lasts at least `granularity`, as a sleep on
/// Windows lasts about 15.6 ms however short it is asked to be.
class GivenTimer final : public process::RetryBudget::Timer {
  public:
    explicit GivenTimer(Clock::duration granularity) : granularity_(granularity) {}
    Clock::time_point now() override { return now_; }
    void pause(Clock::duration length) override {
        asked.push_back(length);
        now_ += std::max(length, granularity_);
    }
    Clock::duration elapsed() const { return now_ - start_; }
    std::vector<Clock::duration> asked;

  private:
    Clock::duration granularity_;
    Clock::time_point start_{};
    Clock::time_point now_{};
};

struct Row {
    std::string name;
    Clock::duration held_for;  ///< how long the step fails with kHeld before it succeeds
    int error_while_held;
    Clock::duration granularity;
    int expected;
    Clock::duration least_elapsed;  ///< the clock's time when the step returns: at least this,
    Clock::duration most_elapsed;   ///< and at most this
};

constexpr auto kLimit = 1000ms;
constexpr auto kForEver = 1h;
constexpr auto kWindowsSleep = 15600us;

// A step held up for a moment succeeds once the hold-up ends, noticed within the longest pause;
// one held up for longer is tried up to the budget's end and no further, with a coarse sleep
// too; an error that no waiting mends is returned at once.
TEST(RetryBudget, RetriesHeldUpStepsUntilTheBudgetEnds) {
    const std::vector<Row> rows = {
        {"free at once", 0ms, kHeld, 0ms, 0, 0ms, 0ms},
        {"other error at once", kForEver, kOther, 0ms, kOther, 0ms, 0ms},
        {"held 300 ms", 300ms, kHeld, 0ms, 0, 300ms, 350ms},
        {"held 300 ms, coarse sleep", 300ms, kHeld, kWindowsSleep, 0, 300ms, 350ms + kWindowsSleep},
        {"held 990 ms", 990ms, kHeld, 0ms, 0, 990ms, kLimit},
        {"held for ever", kForEver, kHeld, 0ms, kHeld, kLimit, kLimit},
        {"held for ever, coarse sleep", kForEver, kHeld, kWindowsSleep, kHeld, kLimit,
         kLimit + kWindowsSleep},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GivenTimer timer(row.granularity);
        process::RetryBudget budget(kLimit, timer);
        int tries = 0;
        const int result = budget.run(
            [&] {
                ++tries;
                return timer.elapsed() < row.held_for ? row.error_while_held : 0;
            },
            [](int error) { return error == kHeld; });
        EXPECT_EQ(result, row.expected);
        EXPECT_GE(timer.elapsed(), row.least_elapsed);
        EXPECT_LE(timer.elapsed(), row.most_elapsed);
        EXPECT_EQ(tries, static_cast<int>(timer.asked.size()) + 1) << "a pause comes between tries";
        for (const Clock::duration pause : timer.asked) {
            EXPECT_GT(pause, 0ms);
            EXPECT_LE(pause, process::RetryBudget::kLongestPause);
        }
    }
}

// The budget is the task's, not each step's: once one step has spent it, the next one that is
// held up is tried once and not waited for.
TEST(RetryBudget, IsSharedByTheStepsOfATask) {
    GivenTimer timer(0ms);
    process::RetryBudget budget(kLimit, timer);
    const auto held = [] { return kHeld; };
    const auto held_up = [](int error) { return error == kHeld; };
    EXPECT_EQ(budget.run(held, held_up), kHeld);
    const std::size_t pauses = timer.asked.size();
    int tries = 0;
    EXPECT_EQ(budget.run([&] { return ++tries, kHeld; }, held_up), kHeld);
    EXPECT_EQ(tries, 1);
    EXPECT_EQ(timer.asked.size(), pauses);
    EXPECT_EQ(timer.elapsed(), kLimit);
}

// The system's clock: a step held up for 30 ms succeeds, and the pauses really pass.
TEST(RetryBudget, SystemTimerWaitsForAHeldUpStep) {
    process::RetryBudget budget(10s);
    const Clock::time_point start = Clock::now();
    const int result = budget.run([&] { return Clock::now() - start < 30ms ? kHeld : 0; },
                                  [](int error) { return error == kHeld; });
    EXPECT_EQ(result, 0);
    EXPECT_GE(Clock::now() - start, 30ms);
}

}  // namespace
