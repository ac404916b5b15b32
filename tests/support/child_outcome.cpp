/*
 * Drains a child's two output pipes side by side, then waits for it and folds its end into one
 * number.
 */
#include "tests/support/child_outcome.h"

#include <thread>

namespace support {

ChildOutcome finish_child(process::Subprocess& child) {
    ChildOutcome outcome;
    std::thread errors([&] {
        auto err = child.stderr_pipe().read_all();
        if (err.ok()) outcome.err = std::move(err).value();
    });
    auto out = child.stdout_pipe().read_all();
    // Joining first ensures the thread has finished writing outcome.err before outcome is
    // returned.
    errors.join();
    if (out.ok()) outcome.out = std::move(out).value();
    auto ended = child.wait();
    if (!ended.ok()) {
        outcome.wait_error = ended.error().description;
        return outcome;
    }
    const process::ExitStatus status = ended.value();
    // An exit with 3 gives 3; an end by signal 9 gives 128 + 9 = 137.
    outcome.code =
        status.kind == process::ExitStatus::Kind::exited ? status.value : 128 + status.value;
    return outcome;
}

}  // namespace support
