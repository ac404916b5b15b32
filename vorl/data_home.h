#pragma once

#include <filesystem>

namespace vorl {

/// The tool's data folder: $QEL_HOME, else $HOME/.qel. Throws the usage ToolError when neither
/// variable is set (or both are empty). The folder itself may not exist yet.
std::filesystem::path find_data_home();

}  // namespace vorl
