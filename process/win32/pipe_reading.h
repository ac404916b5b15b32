#pragma once

// Windows only: reading a child's output pipe with an overlapped read always under way, for the
// loops that serve a child (win32/child_streams.cpp, win32/pipe_drain_loop.cpp), which wait on
// the reads' events with WaitForMultipleObjects.

#include <vector>

#include "process/child_output.h"
#include "process/file_descriptor.h"
#include "process/win32/handles.h"

namespace process {

/// One output pipe of a child read into its stream of `output`. At the end of the stream, or
/// at a read error (its bytes then dropped), the stream is marked as ended and the pipe closed.
class PipeReading {
  public:
    /// Starts the first read, when `pipe` is open.
    PipeReading(FileDescriptor& pipe, ChildOutput& output, OutputStream stream);
    PipeReading(const PipeReading&) = delete;
    PipeReading& operator=(const PipeReading&) = delete;
    /// Cancels the read under way, keeping what it brought; the pipe stays open.
    ~PipeReading();

    /// Whether a read is under way: the stream has not ended.
    bool reading() const noexcept { return transfer_.pending(); }
    /// Set when the read under way has completed.
    HANDLE event() const noexcept { return transfer_.event(); }
    /// Takes what the completed read brought, then starts the next read.
    void take();

  private:
    void next();
    void end(DWORD error);

    FileDescriptor& pipe_;
    ChildOutput& output_;
    OutputStream stream_;
    std::vector<char> buffer_;
    OverlappedTransfer transfer_;
};

/// Whether the event `event` is set, without waiting.
bool is_set(HANDLE event) noexcept;

}  // namespace process
