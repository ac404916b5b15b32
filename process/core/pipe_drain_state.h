#pragma once

// What a PipeDrain's owner and its thread share, for core/pipe_drain.cpp and the thread's loop
// (<family>/pipe_drain_loop.cpp).

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "process/child_output.h"
#include "process/file_descriptor.h"
#include "process/pipe_drain.h"
#include "process/process_id.h"
#include "process/subprocess.h"

namespace process {

/// The first probe after both pipes have closed: the child is ending, or has just ended.
inline constexpr std::chrono::milliseconds kFirstEndProbe{2};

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
};

}  // namespace process
