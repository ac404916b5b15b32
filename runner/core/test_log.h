#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace runner {

/// What one test has said while it runs: its captured output, its warnings, and the steps it
/// is in the middle of. The test's thread writes it; the runner reads it from other threads
/// too, when the test runs past its timeout or the run is interrupted, so every member takes
/// one lock. A describer of a step is called under that lock and must not write to the log.
class TestLog {
  public:
    /// With `capture` off, output goes straight to standard error and is not kept.
    explicit TestLog(bool capture = true) : capture_(capture) {}
    TestLog(const TestLog&) = delete;
    TestLog& operator=(const TestLog&) = delete;

    void write(std::string_view text);
    /// Something the test wants said about it that changes no verdict.
    void warn(std::string text);

    /// Starts a step that `describe` tells of until end_step is given the returned number.
    std::uint64_t begin_step(std::function<std::string()> describe);
    void end_step(std::uint64_t step);

    /// Moves the captured output out, leaving the log empty for the next try.
    std::string take_output();
    /// Moves the warnings out.
    std::vector<std::string> take_warnings();
    /// A copy of the captured output followed by what each unfinished step says now, in the
    /// order the steps began: how far the test got, for a report made while it still runs.
    std::string output_so_far() const;

  private:
    mutable std::mutex lock_;
    const bool capture_;
    std::string output_;
    std::vector<std::string> warnings_;
    std::uint64_t last_step_ = 0;
    std::map<std::uint64_t, std::function<std::string()>> steps_;
};

}  // namespace runner
