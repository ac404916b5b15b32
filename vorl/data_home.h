#pragma once

#include <filesystem>

namespace vorl {

/// The tool's data folder: $QEL_HOME, else $HOME/.qel, else (Windows) %USERPROFILE%\.qel; the
/// first variable that is set and not empty counts. Throws the usage ToolError naming the
/// variables when none is. The folder itself may not exist yet.
std::filesystem::path find_data_home();

}  // namespace vorl
