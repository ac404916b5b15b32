/*
 * Collects what a test says while it runs. The lock lets another thread, such as the scheduler at
 * a timeout, read the log while the test still writes to it.
 */
#include "runner/core/test_log.h"

#include <utility>

#include "process/file_descriptor.h"
#include "process/standard_streams.h"

namespace runner {

void TestLog::write(std::string_view text) {
    // Uncaptured text goes straight out and never becomes part of output_.
    if (!capture_) {
        // A failing standard error leaves nowhere to report the failure.
        static_cast<void>(process::write_all(process::STANDARD_ERROR, text));
        return;
    }
    const std::lock_guard guard(lock_);
    output_.append(text);
}

void TestLog::warn(std::string text) {
    const std::lock_guard guard(lock_);
    warnings_.push_back(std::move(text));
}

std::uint64_t TestLog::begin_step(std::function<std::string()> describe) {
    const std::lock_guard guard(lock_);
    steps_.emplace(++last_step_, std::move(describe));
    return last_step_;
}

void TestLog::end_step(std::uint64_t step) {
    const std::lock_guard guard(lock_);
    // Waits for the lock, so once this returns no description of the step is running or will run.
    steps_.erase(step);
}

std::string TestLog::take_output() {
    const std::lock_guard guard(lock_);
    return std::exchange(output_, {});
}

std::vector<std::string> TestLog::take_warnings() {
    const std::lock_guard guard(lock_);
    return std::exchange(warnings_, {});
}

std::string TestLog::output_so_far() const {
    const std::lock_guard guard(lock_);
    std::string text = output_;
    // Descriptions are made only now, on the calling thread and under the lock.
    for (const auto& [number, describe] : steps_) text += describe();
    return text;
}

}  // namespace runner
