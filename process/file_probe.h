#pragma once

#include <optional>
#include <string>

namespace process {

/// Why the current user cannot start `path` as a program: the system's reason ("No such file
/// or directory", "Permission denied", ...) or "is a directory"; nullopt when it looks runnable.
std::optional<std::string> why_not_executable(const std::string& path);

/// Whether `path` names an existing file that is not a folder (links followed).
bool is_file(const std::string& path);

/// Whether this system names programs as Windows does: a name without an extension starts
/// NAME.exe or NAME.com, '\' separates folders and ';' the folders of PATH.
bool windows_program_names() noexcept;

}  // namespace process
