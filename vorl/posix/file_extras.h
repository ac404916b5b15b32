#pragma once

#include <string_view>

// A helper of the POSIX family: the two file operations that Linux does in one step.
// linux/file_extras.cpp, Linux's overlay, uses the Linux calls; posix/file_extras.cpp, for every
// other POSIX system, the portable forms below, which the Linux file also falls back to where
// its kernel lacks the calls.

namespace vorl {

/// Opens `relative` (plain names joined by "/") below the folder open as `dir_fd` with
/// `flags`, following no link on the way or at the end (errno ELOOP or ENOTDIR for a link).
/// A descriptor, or -1 with errno set.
int open_below(int dir_fd, std::string_view relative, int flags);

/// A new file in folder `dir` without a name, gone with its descriptor. A descriptor, or -1
/// with errno set.
int open_unnamed_temp_file(const char* dir);

/// open_below one part at a time, each with O_NOFOLLOW.
int open_below_stepwise(int dir_fd, std::string_view relative, int flags);

/// open_unnamed_temp_file as a named file that is unlinked at once.
int open_unlinked_temp_file(const char* dir);

}  // namespace vorl
