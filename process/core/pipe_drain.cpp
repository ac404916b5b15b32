// What a PipeDrain is and does around its thread, the same on every system; the thread's loop
// is the platform family's own (<family>/pipe_drain_loop.cpp).

#include "process/pipe_drain.h"

#include <algorithm>
#include <system_error>

#include "process/child_registry.h"
#include "process/core/pipe_drain_state.h"
#include "process/stream_limits.h"

namespace process {

using Clock = std::chrono::steady_clock;

namespace {

/// The first probe after both pipes have closed: the child is ending, or has just ended.
constexpr std::chrono::milliseconds kFirstEndProbe{2};

}  // namespace

void PipeDrain::State::drain_until_stopped(DrainedPipes& pipes) {
    bool reaped = !child;
    std::chrono::milliseconds closed_probe = kFirstEndProbe;
    for (;;) {
        if (!reaped) reaped = look_for_end();
        const bool reading = pipes.reading();
        if (reaped && !reading) return;
        std::optional<std::chrono::milliseconds> timeout;
        if (!reaped && reading) {
            timeout = EXIT_PROBE;
        } else if (!reaped) {
            // Both pipes closed: the end is near, so look again soon, then less often.
            timeout = closed_probe;
            closed_probe = std::min(closed_probe * 2, EXIT_PROBE);
        }
        const Result<bool> stopped = pipes.serve(timeout);
        if (!stopped.ok()) {
            give_up(stopped.error(), reaped);
            return;
        }
        if (stopped.value()) return;
    }
}

PipeDrain::PipeDrain(std::shared_ptr<State> state, std::thread thread)
    : state_(std::move(state)), thread_(std::move(thread)) {}

Result<PipeDrain> PipeDrain::launch(std::shared_ptr<State> state) {
    auto stop = FileDescriptor::pipe();
    if (!stop.ok()) return stop.error();
    state->stop_read = std::move(stop.value().first);
    state->stop_write = std::move(stop.value().second);
    if (!state->out.is_open()) state->output.end(OutputStream::standard_output);
    if (!state->err.is_open()) state->output.end(OutputStream::standard_error);
    try {
        std::thread thread([shared = state] { drain(*shared); });
        return PipeDrain(std::move(state), std::move(thread));
    } catch (const std::system_error& error) {
        return os_error("start a thread to drain the output of the child", error.code().value());
    }
}

Result<PipeDrain> PipeDrain::start(Subprocess child) {
    auto state = std::make_shared<State>();
    state->pid = child.pid();
    state->out = std::move(child.stdout_pipe());
    state->err = std::move(child.stderr_pipe());
    state->child.emplace(std::move(child));
    return launch(std::move(state));
}

Result<PipeDrain> PipeDrain::start(FileDescriptor out, FileDescriptor err) {
    auto state = std::make_shared<State>();
    state->out = std::move(out);
    state->err = std::move(err);
    return launch(std::move(state));
}

PipeDrain::PipeDrain(PipeDrain&&) noexcept = default;

PipeDrain::~PipeDrain() {
    if (!thread_.joinable()) return;
    // A full stop pipe cannot be: one byte is ever written. Should the write fail, the
    // thread still ends with the child's streams.
    (void)state_->stop_write.write_all("x");
    thread_.join();
}

ProcessId PipeDrain::pid() const {
    return state_->pid;
}

ChildOutput& PipeDrain::output() {
    return state_->output;
}

const ChildOutput& PipeDrain::output() const {
    return state_->output;
}

std::optional<ChildEnd> PipeDrain::end() const {
    const std::lock_guard guard(state_->lock);
    return state_->end;
}

std::optional<ChildEnd> PipeDrain::wait_for_end(std::optional<Clock::time_point> deadline) const {
    std::unique_lock guard(state_->lock);
    const auto seen = [&] { return state_->end.has_value(); };
    if (deadline) {
        state_->ended.wait_until(guard, *deadline, seen);
    } else {
        state_->ended.wait(guard, seen);
    }
    return state_->end;
}

void PipeDrain::kill() const {
    // Through the registry, which refuses a child it has reaped: its pid may be reused.
    if (state_->pid >= 0) kill_child(state_->pid);
}

}  // namespace process
