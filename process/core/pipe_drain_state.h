#pragma once

// What a PipeDrain's owner and its thread share, for core/pipe_drain.cpp and the thread's loop
// (<family>/pipe_drain_loop.cpp).

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "process/child_output.h"
#include "process/file_descriptor.h"
#include "process/os_error.h"
#include "process/pipe_drain.h"
#include "process/process_id.h"
#include "process/result.h"
#include "process/subprocess.h"

namespace process {

/// The pipes a PipeDrain's thread reads, as its system waits on them, for
/// State::drain_until_stopped: the stop pipe, and the child's standard output and error read
/// into the drain's ChildOutput.
class DrainedPipes {
  public:
    /// Whether the child's standard output or error is still being read.
    virtual bool reading() const = 0;
    /// Waits until the stop comes or an output pipe is ready, for at most `timeout` (none: as
    /// long as it takes), and reads the pipes that are ready: whether the stop came.
    virtual Result<bool> serve(std::optional<std::chrono::milliseconds> timeout) = 0;

  protected:
    ~DrainedPipes() = default;
};

struct PipeDrain::State {
    ChildOutput output;
    /// Touched by the thread alone once it runs: the pipes are read there, the child reaped
    /// there.
    std::optional<Subprocess> child;
    FileDescriptor out;
    FileDescriptor err;
    ProcessId pid = -1;
    FileDescriptor stop_read;
    FileDescriptor stop_write;  ///< a byte written here stops the thread

    mutable std::mutex lock;  ///< guards `end`
    mutable std::condition_variable ended;
    std::optional<ChildEnd> end;

    /// Reaps the child if it has ended, without waiting, and notes its end, or why its end
    /// cannot be learned: true once there is nothing more to learn of it.
    bool look_for_end() {
        Result<std::optional<ExitStatus>> probe = child->try_wait();
        if (!probe.ok()) {
            note_end(ChildEnd{std::nullopt, probe.error().description,
                              std::chrono::steady_clock::now()});
            return true;
        }
        if (!probe.value()) return false;
        note_end(ChildEnd{probe.value(), {}, std::chrono::steady_clock::now()});
        return true;
    }

    void note_end(ChildEnd seen) {
        {
            const std::lock_guard guard(lock);
            end = std::move(seen);
        }
        ended.notify_all();
    }

    /// Nothing can be read or waited for any more: notes `error` as the end of a child not
    /// reaped yet and ends both streams, rather than wait forever.
    void give_up(const IoError& error, bool reaped) {
        if (!reaped) {
            note_end(ChildEnd{std::nullopt, error.description, std::chrono::steady_clock::now()});
        }
        output.end(OutputStream::standard_output, false);
        output.end(OutputStream::standard_error, false);
    }

    /// The thread's loop, the same on every system around its own `pipes`: reads them until the
    /// stop comes, or until the child is reaped and both have ended. While the child's output
    /// is open it is probed for its end every EXIT_PROBE, and soon after both pipes have closed.
    void drain_until_stopped(DrainedPipes& pipes);
};

}  // namespace process
