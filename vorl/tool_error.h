#pragma once

#include <string>

#include "vorl/exit_code.h"

namespace vorl {

/// A failure that ends the command: the text goes to standard error, the code becomes the exit
/// status. Deliberately not a std::exception so that only main decides how it is reported.
struct ToolError {
    ExitCode code;
    std::string message;
};

/// "cannot <action>: <strerror(code)>", the form every system error of the tool takes.
std::string system_error_text(const std::string& action, int code);

/// Ends the command with the system error `code`: a ToolError of system_error_text.
[[noreturn]] void throw_system(const std::string& action, int code);

}  // namespace vorl
