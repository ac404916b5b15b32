#include "process/pipe_drain.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <vector>

#include "process/child_registry.h"
#include "process/child_streams.h"
#include "process/stream_limits.h"

namespace process {

struct PipeDrain::State {
    ChildOutput output;
    /// Touched by the thread alone once it runs: the pipes are read there, the child reaped
    /// there.
    std::optional<Subprocess> child;
    FileDescriptor out;
    FileDescriptor err;
    int pid = -1;
    FileDescriptor stop_read;
    FileDescriptor stop_write;  ///< a byte written here stops the thread

    mutable std::mutex lock;  ///< guards `end`
    mutable std::condition_variable ended;
    std::optional<ChildEnd> end;

    void note_end(ChildEnd seen) {
        {
            const std::lock_guard guard(lock);
            end = std::move(seen);
        }
        ended.notify_all();
    }
};

namespace {

using Clock = std::chrono::steady_clock;

/// The first probe after both pipes have closed: the child is ending, or has just ended.
constexpr std::chrono::milliseconds kFirstEndProbe{2};

}  // namespace

void PipeDrain::drain(State& state) {
    char buffer[65536];
    FileDescriptor& out = state.out;
    FileDescriptor& err = state.err;
    bool reaped = !state.child;
    std::chrono::milliseconds closed_probe = kFirstEndProbe;
    for (;;) {
        if (!reaped) {
            Result<std::optional<ExitStatus>> probe = state.child->try_wait();
            if (!probe.ok()) {
                state.note_end(ChildEnd{std::nullopt, probe.error().description, Clock::now()});
                reaped = true;
            } else if (probe.value()) {
                state.note_end(ChildEnd{probe.value(), {}, Clock::now()});
                reaped = true;
            }
        }
        const bool reading = out.is_open() || err.is_open();
        if (reaped && !reading) return;
        Result<std::vector<bool>> ready = std::vector<bool>{};
        if (reaped) {
            ready = wait_readable({&state.stop_read, &out, &err});
        } else if (reading) {
            ready = wait_readable({&state.stop_read, &out, &err}, EXIT_PROBE);
        } else {
            // Both pipes closed: the end is near, so look again soon, then less often.
            ready = wait_readable({&state.stop_read}, closed_probe);
            closed_probe = std::min(closed_probe * 2, EXIT_PROBE);
        }
        if (!ready.ok()) {
            // Nothing can be read or waited for any more: say so, rather than wait forever.
            if (!reaped)
                state.note_end(ChildEnd{std::nullopt, ready.error().description, Clock::now()});
            state.output.end(OutputStream::standard_output, false);
            state.output.end(OutputStream::standard_error, false);
            return;
        }
        const std::vector<bool>& readable = ready.value();
        if (!readable.empty() && readable[0]) return;
        if (readable.size() > 1 && readable[1] &&
            !read_into(out, state.output, OutputStream::standard_output, buffer, sizeof buffer)) {
            out.close();
        }
        if (readable.size() > 2 && readable[2] &&
            !read_into(err, state.output, OutputStream::standard_error, buffer, sizeof buffer)) {
            err.close();
        }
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

int PipeDrain::pid() const {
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
