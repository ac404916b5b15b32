#pragma once

#include <string_view>

namespace vorl {

/// What `vorl --help` prints: every command, option, environment variable, file and exit code.
std::string_view help_text();

}  // namespace vorl
