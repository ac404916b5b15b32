#pragma once

#include <string>
#include <string_view>

#include "runner/runner_extension.h"

namespace runner {

/// The answer to --help for the program `program`: every option of the option table (the
/// runner's and those of `extension`), the environment variables of both, and the extension's
/// closing note.
std::string help_text(std::string_view program, const RunnerExtension& extension = {});

}  // namespace runner
