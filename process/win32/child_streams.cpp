// Serving a child's pipes on Windows: overlapped reads and writes on this process's ends, and
// one WaitForMultipleObjects over their events, on the calling thread.

#include "process/child_streams.h"

#include <algorithm>
#include <chrono>
#include <cstddef>

#include "process/core/streams_loop.h"
#include "process/win32/handles.h"
#include "process/win32/pipe_reading.h"

namespace process {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kReadSize = 65536;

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

/// A child's three pipes with an overlapped transfer under way on each that is open, and one
/// WaitForMultipleObjects over their events.
class OverlappedPipes final : public ServedPipes {
  public:
    OverlappedPipes(Subprocess& child, std::string_view input, ChildOutput& output)
        : in_(child.stdin_pipe(), input),
          out_(child.stdout_pipe(), output, OutputStream::standard_output),
          err_(child.stderr_pipe(), output, OutputStream::standard_error) {}

    bool writing() const override { return in_.writing(); }
    void drop_input() override { in_.stop(); }
    bool reading() const override { return out_.reading() || err_.reading(); }

    Result<Done> serve(std::chrono::milliseconds timeout) override {
        HANDLE events[3];
        DWORD count = 0;
        if (in_.writing()) events[count++] = in_.event();
        if (out_.reading()) events[count++] = out_.event();
        if (err_.reading()) events[count++] = err_.event();
        const DWORD waited =
            ::WaitForMultipleObjects(count, events, FALSE, static_cast<DWORD>(timeout.count()));
        if (waited == WAIT_FAILED)
            return os_error("wait for the pipes of the child", static_cast<int>(::GetLastError()));
        if (waited == WAIT_TIMEOUT) return Done{};  // the loop looks at the child again
        if (in_.writing() && is_set(in_.event())) in_.take();
        if (out_.reading() && is_set(out_.event())) out_.take();
        if (err_.reading() && is_set(err_.event())) err_.take();
        return Done{};
    }

  private:
    InputWriting in_;
    PipeReading out_;
    PipeReading err_;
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

Result<StreamsEnd> serve_streams(Subprocess& child, std::string_view input,
                                 std::optional<Clock::time_point> deadline, ChildOutput& output) {
    OverlappedPipes pipes(child, input, output);
    return serve_until_end(pipes, child, deadline);
}

}  // namespace process
