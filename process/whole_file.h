#pragma once

#include <string>
#include <string_view>

#include "process/result.h"

namespace process {

/// The bytes of the file at `path`, all of them. The error reads "cannot read PATH: ...".
Result<std::string> read_whole_file(const std::string& path);

/// Puts `bytes` at `path` whole or not at all: they are written to a new file beside it, which
/// is then renamed over `path`, so that no reader ever sees a part of them and a failure leaves
/// what `path` held before. A new file gets the permissions a created file gets (0666 less the
/// umask on POSIX systems). The error reads "cannot write PATH: ...".
Result<Done> replace_file(const std::string& path, std::string_view bytes);

}  // namespace process
