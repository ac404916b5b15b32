#include "process/pipe_drain.h"

#include <poll.h>

#include <cerrno>
#include <system_error>

namespace process {

struct PipeDrain::State {
    FileDescriptor out;
    FileDescriptor err;
    FileDescriptor stop_read;
    FileDescriptor stop_write;  ///< a byte written here stops the thread
    ServedStreams read;
};

namespace {

/// The thread's work: reads both pipes until both have ended or a stop byte comes.
void drain(FileDescriptor& out, FileDescriptor& err, const FileDescriptor& stop,
           ServedStreams& read) {
    char buffer[65536];
    bool out_ended = !out.is_open();
    bool err_ended = !err.is_open();
    while (!out_ended || !err_ended) {
        pollfd watched[3];
        nfds_t count = 0;
        watched[count++] = {stop.get(), POLLIN, 0};
        if (!out_ended) watched[count++] = {out.get(), POLLIN, 0};
        if (!err_ended) watched[count++] = {err.get(), POLLIN, 0};
        if (::poll(watched, count, -1) < 0) {
            if (errno == EINTR) continue;
            return;  // whoever reads next takes over
        }
        if (watched[0].revents != 0) return;
        for (nfds_t i = 1; i < count; ++i) {
            if (watched[i].revents == 0) continue;
            if (watched[i].fd == out.get()) {
                out_ended = !read_into(out, read.out, buffer, sizeof buffer);
            } else {
                err_ended = !read_into(err, read.err, buffer, sizeof buffer);
            }
        }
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
