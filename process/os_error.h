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

/// The few failures the platform-neutral rooms report themselves, for callers that tell them
/// apart from the system's other errors.
enum class CommonError {
    exists,     ///< something is at the path already
    cancelled,  ///< refused because the run is stopping
    no_memory,
};

/// The system's own code of `error` (EEXIST, ECANCELED, ENOMEM on POSIX; ERROR_ALREADY_EXISTS,
/// ERROR_CANCELLED, ERROR_NOT_ENOUGH_MEMORY on Windows), as error_reason reads codes.
int error_code(CommonError error) noexcept;

}  // namespace process
