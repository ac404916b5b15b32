#pragma once

#include <string>
#include <string_view>

namespace runner {

/// U+FFFD, the stand-in for bytes that are not valid UTF-8.
inline constexpr char32_t replacement_character = 0xFFFD;

/// Decodes the code point at the front of `bytes` (which must not be empty) and removes it.
/// An invalid sequence gives U+FFFD and removes its maximal subpart (at least one byte), as
/// the Unicode standard recommends.
char32_t take_code_point(std::string_view& bytes);

/// Appends `c` to `out` encoded as UTF-8.
void append_utf8(std::string& out, char32_t c);

}  // namespace runner
