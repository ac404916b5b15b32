#pragma once

#include <optional>
#include <string>

namespace process {

/// Why the current user cannot start `path` as a program: the system's reason ("No such file
/// or directory", "Permission denied", ...) or "is a directory"; nullopt when it looks runnable.
std::optional<std::string> why_not_executable(const std::string& path);

}  // namespace process
