#include "vorl/data_home.h"

#include "vorl/host.h"
#include "vorl/path_text.h"
#include "vorl/tool_error.h"

namespace vorl {

std::filesystem::path find_data_home() {
    if (const auto qel_home = environment_variable("QEL_HOME"); qel_home && !qel_home->empty()) {
        return file_system_path(path_from_utf8(*qel_home));
    }
    std::string tried;
    for (const std::string& name : home_variables()) {
        if (const auto home = environment_variable(name); home && !home->empty()) {
            return file_system_path(path_from_utf8(*home) / ".qel");
        }
        tried += (tried.empty() ? "" : " or ") + name;
    }
    throw ToolError{ExitCode::usage, "cannot find the data home: set QEL_HOME (or " + tried +
                                         ", which gives " + tried + "/.qel)"};
}

}  // namespace vorl
