#pragma once

#include <string>
#include <string_view>

namespace vorl {

/// Writes `text` and a line feed to standard error (markers and notes).
void note(std::string_view text);

/// Writes `bytes` to standard output as they are; throws a ToolError when that fails.
void print(std::string_view bytes);

}  // namespace vorl
