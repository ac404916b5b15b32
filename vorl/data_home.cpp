#include "vorl/data_home.h"

#include <cstdlib>

#include "vorl/tool_error.h"

namespace vorl {

std::filesystem::path find_data_home() {
    if (const char* qel_home = std::getenv("QEL_HOME"); qel_home && *qel_home) {
        return qel_home;
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".qel";
    }
    throw ToolError{ExitCode::usage,
                    "cannot find the data home: set QEL_HOME (or HOME, which gives HOME/.qel)"};
}

}  // namespace vorl
