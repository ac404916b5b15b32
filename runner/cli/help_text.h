#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "runner/runner_extension.h"

namespace runner {

/// The answer to --help for the program `program`: every option of the option table (the
/// runner's and those of `extension`), the environment variables of both, and the extension's
/// closing note.
std::string help_text(std::string_view program, const RunnerExtension& extension = {});

/// `text` broken into lines at spaces, at most 96 columns wide where the words allow; the first
/// line goes on from column `indent`, every later one starts with `indent` spaces. No newline
/// at its end.
std::string wrapped(const std::string& text, std::size_t indent);

/// A line of --help: `left` in the first column (26 wide) and `text` wrapped in the second,
/// below `left` when `left` is too wide; ends with a newline.
std::string help_row(std::string left, const std::string& text);

}  // namespace runner
