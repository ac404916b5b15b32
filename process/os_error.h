#pragma once

#include <string>
#include <string_view>

namespace process {

/// A system error as the process layer reports it: "<what failed>: <reason> (os error N)".
struct IoError {
    std::string description;
};

/// "cannot <action>: <reason> (os error <code>)" for the errno-style `code`, with the system's
/// text for it as the reason. Safe to call from any thread.
IoError os_error(std::string_view action, int code);

}  // namespace process
