#pragma once

#include <chrono>
#include <optional>

#include "process/child_streams.h"
#include "process/result.h"
#include "process/subprocess.h"

namespace process {

/// A child's three pipes as a system waits on them and serves them, for serve_until_end: its
/// standard input written without blocking, its standard output and error read into their
/// ChildOutput.
class ServedPipes {
  public:
    /// Whether the child's standard input is still being written.
    virtual bool writing() const = 0;
    /// Drops what is left of the input and closes the child's standard input.
    virtual void drop_input() = 0;
    /// Whether its standard output or error is still being read.
    virtual bool reading() const = 0;
    /// Waits at most `timeout` until a pipe is ready (bytes, room, its end or an error) and
    /// serves those that are; a wait that times out or is interrupted serves none.
    virtual Result<Done> serve(std::chrono::milliseconds timeout) = 0;

  protected:
    ~ServedPipes() = default;
};

/// The loop of serve_streams, the same on every system around its own `pipes`: serves them until
/// the input and both outputs have ended, or the child has exited and its output is still open
/// PIPE_CLOSE_GRACE later, or `deadline` comes while the child runs. The child is probed for its
/// end every EXIT_PROBE and at the deadline; once it has exited, the input left is dropped.
Result<StreamsEnd> serve_until_end(ServedPipes& pipes, Subprocess& child,
                                   std::optional<std::chrono::steady_clock::time_point> deadline);

}  // namespace process
