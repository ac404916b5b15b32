#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "process/result.h"

namespace process {

/// Hands the bytes of the file at `path` to `take` in order, a part at a time (at most 64 KiB
/// each), so that a reader of a large file never holds all of it. What `take` throws ends the
/// reading and passes on. The error reads "cannot read PATH: ...".
Result<Done> read_file_in_parts(const std::string& path,
                                const std::function<void(std::string_view)>& take);

/// The bytes of the file at `path`, all of them. The error reads "cannot read PATH: ...".
inline Result<std::string> read_whole_file(const std::string& path) {
    std::string bytes;
    const Result<Done> read =
        read_file_in_parts(path, [&](std::string_view part) { bytes.append(part); });
    if (!read.ok()) return read.error();
    return bytes;
}

/// Puts `bytes` at `path` whole or not at all: they are written to a new file beside it, which
/// is then renamed over `path`, so that no reader ever sees a part of them and a failure leaves
/// what `path` held before. A new file gets the permissions a created file gets (0666 less the
/// umask on POSIX systems). The error reads "cannot write PATH: ...".
Result<Done> replace_file(const std::string& path, std::string_view bytes);

}  // namespace process
