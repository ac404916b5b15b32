#include "process/temporary_folder.h"

#include <optional>

#include "process/environment.h"

namespace process {

std::string temporary_folder() {
    const std::optional<std::string> chosen = environment_variable("TMPDIR");
    return chosen && !chosen->empty() ? *chosen : "/tmp";
}

const char* temporary_folder_variables() noexcept {
    return "TMPDIR";
}

}  // namespace process
