#include "process/pipe_drain.h"

#include <system_error>
#include <vector>

namespace process {

struct PipeDrain::State {
    FileDescriptor out;
    FileDescriptor err;
    FileDescriptor stop_read;
    FileDescriptor stop_write;  ///< a byte written here stops the thread
    ServedStreams read;
};

namespace {

/// The thread's work: reads both pipes until both have ended or a stop byte comes. A pipe at
/// its end stays open for whoever reads next, so it is watched no more.
void drain(FileDescriptor& out, FileDescriptor& err, const FileDescriptor& stop,
           ServedStreams& read) {
    char buffer[65536];
    const FileDescriptor unwatched;
    bool out_ended = !out.is_open();
    bool err_ended = !err.is_open();
    while (!out_ended || !err_ended) {
        Result<std::vector<bool>> ready =
            wait_readable({&stop, out_ended ? &unwatched : &out, err_ended ? &unwatched : &err});
        // Told to stop, or unable to wait: whoever reads next takes over.
        if (!ready.ok() || ready.value()[0]) return;
        if (ready.value()[1]) out_ended = !read_into(out, read.out, buffer, sizeof buffer);
        if (ready.value()[2]) err_ended = !read_into(err, read.err, buffer, sizeof buffer);
    }
}

}  // namespace

PipeDrain::PipeDrain(std::unique_ptr<State> state, std::thread thread)
    : state_(std::move(state)), thread_(std::move(thread)) {}

Result<PipeDrain> PipeDrain::start(Subprocess& child) {
    auto stop = FileDescriptor::pipe();
    if (!stop.ok()) return stop.error();
    auto state = std::make_unique<State>();
    state->stop_read = std::move(stop.value().first);
    state->stop_write = std::move(stop.value().second);
    state->out = std::move(child.stdout_pipe());
    state->err = std::move(child.stderr_pipe());
    try {
        State& shared = *state;
        std::thread thread(
            [&shared] { drain(shared.out, shared.err, shared.stop_read, shared.read); });
        return PipeDrain(std::move(state), std::move(thread));
    } catch (const std::system_error& error) {
        child.stdout_pipe() = std::move(state->out);
        child.stderr_pipe() = std::move(state->err);
        return os_error("start a thread to drain the output of the child", error.code().value());
    }
}

void PipeDrain::join() {
    if (!thread_.joinable()) return;
    // A full stop pipe cannot be: one byte is ever written. Should the write fail, the
    // thread still ends with the child's streams.
    (void)state_->stop_write.write_all("x");
    thread_.join();
}

PipeDrain::PipeDrain(PipeDrain&&) noexcept = default;

PipeDrain::~PipeDrain() {
    join();
}

ServedStreams PipeDrain::stop(Subprocess& child) {
    if (!state_) return {};
    join();
    child.stdout_pipe() = std::move(state_->out);
    child.stderr_pipe() = std::move(state_->err);
    ServedStreams read = std::move(state_->read);
    state_.reset();
    return read;
}

}  // namespace process
