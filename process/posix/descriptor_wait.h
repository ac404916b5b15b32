#pragma once

#include <chrono>
#include <cstddef>
#include <initializer_list>
#include <vector>

#include "process/file_descriptor.h"
#include "process/result.h"

namespace process {

// POSIX only: waiting on descriptors with poll, for the loops that serve a child's pipes
// (posix/child_streams.cpp, posix/pipe_drain_loop.cpp). Windows waits on its handles in files
// of its own.

/// Blocks until one of `fds` can be read without blocking (it has bytes, its end, or an
/// error) and tells which, in the same order. A closed descriptor never can, so at least one
/// must be open. EINTR is retried.
Result<std::vector<bool>> wait_readable(std::initializer_list<const FileDescriptor*> fds);

/// As above, but gives up after `timeout` (then none is readable); EINTR waits again for
/// what is left of it.
Result<std::vector<bool>> wait_readable(std::initializer_list<const FileDescriptor*> fds,
                                        std::chrono::milliseconds timeout);

/// One descriptor for wait_ready: whether it can be written (`for_writing`) or read without
/// blocking; `ready` tells what the wait found.
struct Watched {
    int fd;
    bool for_writing;
    bool ready = false;
};

/// Waits at most `timeout_ms` milliseconds (-1: as long as it takes) until one of `watched` is
/// ready (bytes, room, its end or an error) and marks those that are: how many, 0 when the time
/// ran out or a signal came first, or -errno.
int wait_ready(Watched* watched, std::size_t count, int timeout_ms) noexcept;

}  // namespace process
