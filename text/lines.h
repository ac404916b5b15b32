#pragma once

#include <string>
#include <string_view>

namespace text {

/// The complete lines of a stream read so far, as a test reads a tool's output line by line:
/// each line ends at "\n", which it keeps; a "\r" right before that "\n" goes; a line that is
/// not valid UTF-8 is decoded with U+FFFD and the lines after it follow. A last line without
/// "\n" counts, and gets one, only once the stream has `ended`: until then it may still grow.
std::string complete_lines(std::string_view bytes, bool ended);

}  // namespace text
