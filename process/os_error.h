#pragma once

#include <string>
#include <string_view>

namespace process {

/// A system error as the process layer reports it: "<what failed>: <reason> (os error N)".
struct IoError {
    std::string description;
};

/// The system's text for its error `code` (an errno value on POSIX, a Win32 error code on
/// Windows), with no full stop or line break at its end. Safe to call from any thread.
std::string error_reason(int code);

/// "cannot <action>: <reason> (os error <code>)" for the system's error `code`, with
/// error_reason(code) as the reason. Safe to call from any thread.
IoError os_error(std::string_view action, int code);

}  // namespace process
