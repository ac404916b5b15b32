#pragma once

#include <string>
#include <string_view>

namespace runner {

/// The answer to --help for the program `program`: every option and environment variable.
std::string help_text(std::string_view program);

}  // namespace runner
