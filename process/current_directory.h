#pragma once

#include <string>

namespace process {

/// The absolute path of this process's working directory; empty when the system cannot tell
/// (the folder was removed, or one above it cannot be read).
std::string current_directory();

}  // namespace process
