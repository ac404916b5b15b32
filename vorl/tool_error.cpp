#include "vorl/tool_error.h"

#include "vorl/host.h"

namespace vorl {

std::string system_error_text(const std::string& action, int code) {
    return "cannot " + action + ": " + describe_system_error(code);
}

void throw_system(const std::string& action, int code) {
    throw ToolError{ExitCode::failure, system_error_text(action, code)};
}

}  // namespace vorl
