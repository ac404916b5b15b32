#pragma once

#include <cstddef>
#include <string_view>

namespace text {

/// True for a C0 control character or DEL (0x00..0x1F, 0x7F).
inline bool is_ascii_control(char byte) {
    const auto value = static_cast<unsigned char>(byte);
    return value < 0x20 || value == 0x7F;
}

/// True when the UTF-8 encoding of a C1 control character (U+0080..U+009F) starts at `at` of
/// `text`; terminals act on some of them.
inline bool is_c1_control_at(std::string_view text, std::size_t at) {
    return static_cast<unsigned char>(text[at]) == 0xC2 && at + 1 < text.size() &&
           static_cast<unsigned char>(text[at + 1]) >= 0x80 &&
           static_cast<unsigned char>(text[at + 1]) <= 0x9F;
}

}  // namespace text
