#pragma once

// POSIX only: one read from a child's output pipe, for the loops that poll the pipes
// (posix/child_streams.cpp, posix/pipe_drain_loop.cpp).

#include <cstddef>

#include "process/child_output.h"
#include "process/file_descriptor.h"

namespace process {

/// Reads once from an output pipe that poll found ready and adds the bytes to `stream` of
/// `output`. False at the end of the stream or at a read error (the stream is then marked as
/// ended); the pipe is left open either way.
bool read_into(const FileDescriptor& pipe, ChildOutput& output, OutputStream stream, char* buffer,
               std::size_t size);

}  // namespace process
