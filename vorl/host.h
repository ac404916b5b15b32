#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorl {

/// Readies the process for the tool's work: on POSIX a closed output pipe becomes the error
/// EPIPE instead of a signal, so that a claimed message is put back; on Windows no error
/// dialog ever waits for a user.
void prepare_process();

/// The command-line arguments after the program name, in UTF-8. On Windows they are read from
/// the wide command line, so any user name or path survives; `argc`/`argv` serve POSIX.
std::vector<std::string> command_line_arguments(int argc, char** argv);

/// The value of environment variable `name` in UTF-8; nothing when it is unset.
std::optional<std::string> environment_variable(const std::string& name);

/// The variables that name the user's home folder, in the order they are tried: HOME, and on
/// Windows also USERPROFILE.
std::vector<std::string> home_variables();

/// The form of `path` to hand to the system's file calls, whatever names are joined to it
/// later: on POSIX `path` itself; on Windows absolute and extended-length ("\\?\C:\..."), so
/// that a name below it such as "nul", "con" or "a." stays a plain name and long paths work.
std::filesystem::path file_system_path(const std::filesystem::path& path);

/// The system's text for an error number as the tool reports it (errno values; on Windows
/// also the Win32 errors that have no errno equivalent).
std::string describe_system_error(int code);

}  // namespace vorl
