#pragma once

#include <memory>
#include <thread>

#include "process/child_streams.h"
#include "process/result.h"
#include "process/subprocess.h"

namespace process {

/// Reads a running child's standard output and error on a thread of its own, from its start
/// until it is stopped, so that a child whose output nobody collects yet (one that writes much
/// while its starter is busy elsewhere) never blocks on a full pipe.
/// A stream that ends stays open, at its end, for whoever reads it next.
class PipeDrain {
  public:
    /// Takes the child's two output read ends and starts the thread.
    static Result<PipeDrain> start(Subprocess& child);

    PipeDrain(PipeDrain&&) noexcept;
    PipeDrain& operator=(PipeDrain&&) = delete;
    /// Stops the thread; the pipe ends it still holds are closed.
    ~PipeDrain();

    /// Stops the thread, gives the read ends back to `child` and returns what was read, with
    /// `end` closed and nothing held open. A stopped drain returns nothing more.
    ServedStreams stop(Subprocess& child);

  private:
    struct State;
    PipeDrain(std::unique_ptr<State> state, std::thread thread);
    void join();

    std::unique_ptr<State> state_;
    std::thread thread_;
};

}  // namespace process
