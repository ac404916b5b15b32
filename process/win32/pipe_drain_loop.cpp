// The thread of a PipeDrain on Windows: one WaitForMultipleObjects over a read of the stop pipe
// and the reads of the child's two pipes.

#include <chrono>
#include <optional>

#include "process/core/pipe_drain_state.h"
#include "process/win32/pipe_reading.h"

namespace process {
namespace {

/// The read of the stop pipe and the reads of the child's two pipes, waited on at once.
class OverlappedDrain final : public DrainedPipes {
  public:
    OverlappedDrain(const OverlappedTransfer& stop, FileDescriptor& out, FileDescriptor& err,
                    ChildOutput& output)
        : stop_(stop),
          out_(out, output, OutputStream::standard_output),
          err_(err, output, OutputStream::standard_error) {}

    bool reading() const override { return out_.reading() || err_.reading(); }

    Result<bool> serve(std::optional<std::chrono::milliseconds> timeout) override {
        HANDLE events[3] = {stop_.event()};
        DWORD count = 1;
        if (out_.reading()) events[count++] = out_.event();
        if (err_.reading()) events[count++] = err_.event();
        const DWORD waited = ::WaitForMultipleObjects(
            count, events, FALSE, timeout ? static_cast<DWORD>(timeout->count()) : INFINITE);
        if (waited == WAIT_FAILED)
            return os_error("wait for the pipes of the child", static_cast<int>(::GetLastError()));
        if (is_set(stop_.event())) return true;
        if (out_.reading() && is_set(out_.event())) out_.take();
        if (err_.reading() && is_set(err_.event())) err_.take();
        return false;
    }

  private:
    const OverlappedTransfer& stop_;
    PipeReading out_;
    PipeReading err_;
};

}  // namespace

void PipeDrain::drain(State& state) {
    char stop_byte = 0;
    OverlappedTransfer stop;
    if (const DWORD error = stop.start(native_handle(state.stop_read.get()), false, &stop_byte, 1);
        error != 0) {
        // Without its stop the thread could outlive its drain: it reads nothing at all.
        state.give_up(os_error("wait for the stop of a drain", static_cast<int>(error)), false);
        return;
    }
    OverlappedDrain pipes(stop, state.out, state.err, state.output);
    state.drain_until_stopped(pipes);
}

}  // namespace process
