#pragma once

namespace process {

/// Makes a pipe whose two ends, `ends[0]` for reading and `ends[1]` for writing, are
/// close-on-exec; 0, or the errno of the failure. Where the system cannot do it in one step
/// (pipe2), the ends are marked right after they are made.
int make_cloexec_pipe(int ends[2]) noexcept;

/// Closes every descriptor from `lowest` up, in a process that is about to become something
/// else and keeps only what it was given below `lowest`.
void close_descriptors_from(int lowest) noexcept;

}  // namespace process
