#include "vorl/tool_error.h"

#include <cstring>

namespace vorl {

std::string system_error_text(const std::string& action, int code) {
    return "cannot " + action + ": " + std::strerror(code);
}

}  // namespace vorl
