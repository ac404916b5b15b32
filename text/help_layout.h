#pragma once

#include <cstddef>
#include <string>

namespace text {

/// `text` broken into lines at spaces, at most 96 columns wide where the words allow; the first
/// line goes on from column `indent`, every later one starts with `indent` spaces. No newline
/// at its end.
std::string wrapped(const std::string& text, std::size_t indent);

/// A line of --help: `left` in the first column (26 wide) and `text` wrapped in the second,
/// below `left` when `left` is too wide; ends with a newline.
std::string help_row(std::string left, const std::string& text);

}  // namespace text
