#pragma once

#include <string>

namespace process {

/// The system and the processor this program runs on, in lower case and joined by '-', as a
/// run's results name its platform: "linux-x86_64", "macos-arm64", "windows-x86_64".
std::string platform_name();

/// The shell a user of this system types commands into, for the command lines a program shows
/// them to paste: a POSIX shell, or PowerShell on Windows (the shell of Windows Terminal and of
/// the CI runners there).
enum class UserShell { posix, powershell };
UserShell user_shell() noexcept;

}  // namespace process
