// The thread of a PipeDrain on Windows: one WaitForMultipleObjects over a read of the stop pipe
// and the reads of the child's two pipes.

#include <algorithm>

#include "process/core/pipe_drain_state.h"
#include "process/stream_limits.h"
#include "process/win32/pipe_reading.h"

namespace process {

using Clock = std::chrono::steady_clock;

void PipeDrain::drain(State& state) {
    char stop_byte = 0;
    OverlappedTransfer stop;
    if (const DWORD error = stop.start(native_handle(state.stop_read.get()), false, &stop_byte, 1);
        error != 0) {
        // Without its stop the thread could outlive its drain: it reads nothing at all.
        state.note_end(
            ChildEnd{std::nullopt,
                     os_error("wait for the stop of a drain", static_cast<int>(error)).description,
                     Clock::now()});
        state.output.end(OutputStream::standard_output, false);
        state.output.end(OutputStream::standard_error, false);
        return;
    }
    PipeReading out(state.out, state.output, OutputStream::standard_output);
    PipeReading err(state.err, state.output, OutputStream::standard_error);
    bool reaped = !state.child;
    std::chrono::milliseconds closed_probe = kFirstEndProbe;
    for (;;) {
        if (!reaped) reaped = state.look_for_end();
        const bool reading = out.reading() || err.reading();
        if (reaped && !reading) return;
        HANDLE events[3] = {stop.event()};
        DWORD count = 1;
        if (out.reading()) events[count++] = out.event();
        if (err.reading()) events[count++] = err.event();
        DWORD timeout = INFINITE;
        if (!reaped && reading) {
            timeout = static_cast<DWORD>(EXIT_PROBE.count());
        } else if (!reaped) {
            // Both pipes closed: the end is near, so look again soon, then less often.
            timeout = static_cast<DWORD>(closed_probe.count());
            closed_probe = std::min(closed_probe * 2, EXIT_PROBE);
        }
        const DWORD waited = ::WaitForMultipleObjects(count, events, FALSE, timeout);
        if (waited == WAIT_FAILED) {
            // Nothing can be read or waited for any more: say so, rather than wait forever.
            const IoError error =
                os_error("wait for the pipes of the child", static_cast<int>(::GetLastError()));
            if (!reaped) state.note_end(ChildEnd{std::nullopt, error.description, Clock::now()});
            state.output.end(OutputStream::standard_output, false);
            state.output.end(OutputStream::standard_error, false);
            return;
        }
        if (is_set(stop.event())) return;
        if (out.reading() && is_set(out.event())) out.take();
        if (err.reading() && is_set(err.event())) err.take();
    }
}

}  // namespace process
