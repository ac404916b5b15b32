#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "process/child_output.h"
#include "process/exit_status.h"
#include "process/file_descriptor.h"
#include "process/process_id.h"
#include "process/result.h"
#include "process/subprocess.h"

namespace process {

/// How and when a child was seen to end.
struct ChildEnd {
    /// How it ended; none when its end could not be learned (`error` says why).
    std::optional<ExitStatus> status;
    std::string error;
    std::chrono::steady_clock::time_point when;
};

/// The one reader of a child that runs in the background: a thread of its own reads the
/// child's standard output and error into a ChildOutput from the child's start until the drain
/// is released, so that the child never blocks on a full pipe while its starter does other
/// things, and reaps the child when it ends, noting when and how (within a few milliseconds
/// when its pipes close as it ends, within 100 ms when something it left holds them). Releasing
/// the drain stops the thread and closes the pipe ends it still holds; it never ends the child.
class PipeDrain {
  public:
    /// Takes the child over (its pipes, and the duty to reap it) and starts the thread.
    static Result<PipeDrain> start(Subprocess child);
    /// Reads the pipes `out` and `err` of a child that is reaped elsewhere (what it left holds
    /// them) until released.
    static Result<PipeDrain> start(FileDescriptor out, FileDescriptor err);

    PipeDrain(PipeDrain&&) noexcept;
    PipeDrain& operator=(PipeDrain&&) = delete;
    ~PipeDrain();

    /// The child's process id; -1 for a drain of pipes alone.
    ProcessId pid() const;

    /// What was read so far.
    ChildOutput& output();
    const ChildOutput& output() const;

    /// How the child ended, once the thread has seen it end.
    std::optional<ChildEnd> end() const;
    /// Waits for the child's end until `deadline`; without one, for as long as it takes.
    std::optional<ChildEnd> wait_for_end(
        std::optional<std::chrono::steady_clock::time_point> deadline) const;
    /// Kills the child's process group, unless it has been reaped.
    void kill() const;

  private:
    struct State;
    PipeDrain(std::shared_ptr<State> state, std::thread thread);
    static Result<PipeDrain> launch(std::shared_ptr<State> state);
    /// The thread's work: reads both pipes until the stop byte comes, and reaps the child.
    static void drain(State& state);

    std::shared_ptr<State> state_;
    std::thread thread_;
};

}  // namespace process
