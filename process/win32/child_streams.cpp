// Serving a child's pipes on Windows: overlapped reads and writes on this process's ends, and
// one WaitForMultipleObjects over their events, on the calling thread.

#include <algorithm>
#include <cstddef>

#include "process/child_streams.h"
#include "process/core/exit_watch.h"
#include "process/win32/pipe_reading.h"

namespace process {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kReadSize = 65536;

bool is_end_of_stream(DWORD error) {
    return error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF;
}

/// The child's standard input being written: every byte of `rest`, then the pipe closed. A
/// child that stops reading ends the writing, which is no error.
class InputWriting {
  public:
    InputWriting(FileDescriptor& pipe, std::string_view input) : pipe_(pipe), rest_(input) {
        if (rest_.empty()) pipe_.close();
        next();
    }
    bool writing() const noexcept { return transfer_.pending(); }
    HANDLE event() const noexcept { return transfer_.event(); }
    /// Takes the completed write, then writes the rest.
    void take() {
        DWORD put = 0;
        if (transfer_.finish(put) != 0) return stop();
        rest_.remove_prefix(put);
        next();
    }
    /// Drops the input that is left and closes the pipe.
    void stop() {
        transfer_.cancel();
        pipe_.close();
    }

  private:
    void next() {
        if (!pipe_.is_open()) return;
        if (rest_.empty()) return pipe_.close();
        const auto size = static_cast<DWORD>(std::min<std::size_t>(rest_.size(), 1u << 20));
        if (transfer_.start(native_handle(pipe_.get()), true, const_cast<char*>(rest_.data()),
                            size) != 0) {
            pipe_.close();
        }
    }

    FileDescriptor& pipe_;
    std::string_view rest_;
    OverlappedTransfer transfer_;
};

}  // namespace

PipeReading::PipeReading(FileDescriptor& pipe, ChildOutput& output, OutputStream stream)
    : pipe_(pipe), output_(output), stream_(stream), buffer_(kReadSize) {
    next();
}

PipeReading::~PipeReading() {
    const DWORD moved = transfer_.cancel();
    if (moved > 0) output_.add(stream_, std::string_view(buffer_.data(), moved));
}

void PipeReading::take() {
    DWORD got = 0;
    const DWORD error = transfer_.finish(got);
    if (error != 0) return end(error);
    // A read of nothing is a write of nothing at the other end, not the end of the stream.
    if (got > 0) output_.add(stream_, std::string_view(buffer_.data(), got));
    next();
}

void PipeReading::next() {
    if (!pipe_.is_open()) return;
    const DWORD error = transfer_.start(native_handle(pipe_.get()), false, buffer_.data(),
                                        static_cast<DWORD>(buffer_.size()));
    if (error != 0) end(error);
}

void PipeReading::end(DWORD error) {
    output_.end(stream_, !is_end_of_stream(error));
    pipe_.close();
}

bool is_set(HANDLE event) noexcept {
    return ::WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

DWORD wait_ms(Clock::time_point now, Clock::time_point wake) {
    if (wake <= now) return 0;
    return static_cast<DWORD>(std::chrono::ceil<std::chrono::milliseconds>(wake - now).count());
}

Result<StreamsEnd> serve_streams(Subprocess& child, std::string_view input,
                                 std::optional<Clock::time_point> deadline, ChildOutput& output) {
    InputWriting in(child.stdin_pipe(), input);
    PipeReading out(child.stdout_pipe(), output, OutputStream::standard_output);
    PipeReading err(child.stderr_pipe(), output, OutputStream::standard_error);
    ExitWatch watch(child, deadline);

    for (;;) {
        // Once the child has gone, input nobody reads any more is dropped.
        if (watch.exited() && in.writing()) in.stop();
        if (!out.reading() && !err.reading() && !in.writing()) return StreamsEnd::closed;

        const Clock::time_point now = Clock::now();
        const bool had_exited = watch.exited();
        Result<std::optional<StreamsEnd>> stop = watch.check(now);
        if (!stop.ok()) return stop.error();
        if (stop.value()) return *stop.value();
        if (watch.exited() != had_exited) continue;  // drop the input first

        HANDLE events[3];
        DWORD count = 0;
        if (in.writing()) events[count++] = in.event();
        if (out.reading()) events[count++] = out.event();
        if (err.reading()) events[count++] = err.event();
        const DWORD waited =
            ::WaitForMultipleObjects(count, events, FALSE, wait_ms(now, watch.wake()));
        if (waited == WAIT_FAILED)
            return os_error("wait for the pipes of the child", static_cast<int>(::GetLastError()));
        if (waited == WAIT_TIMEOUT) continue;  // the checks above run again
        if (in.writing() && is_set(in.event())) in.take();
        if (out.reading() && is_set(out.event())) out.take();
        if (err.reading() && is_set(err.event())) err.take();
    }
}

}  // namespace process
