// The thread of a PipeDrain on POSIX: one poll over the stop pipe and the child's two pipes.

#include <algorithm>
#include <vector>

#include "process/core/pipe_drain_state.h"
#include "process/posix/descriptor_wait.h"
#include "process/posix/poll_reading.h"
#include "process/stream_limits.h"

namespace process {

using Clock = std::chrono::steady_clock;

void PipeDrain::drain(State& state) {
    char buffer[65536];
    FileDescriptor& out = state.out;
    FileDescriptor& err = state.err;
    bool reaped = !state.child;
    std::chrono::milliseconds closed_probe = kFirstEndProbe;
    for (;;) {
        if (!reaped) reaped = state.look_for_end();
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

}  // namespace process
