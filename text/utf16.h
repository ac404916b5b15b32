#pragma once

#include <string>
#include <string_view>

namespace text {

/// UTF-16 from UTF-8: a code point above U+FFFF becomes a surrogate pair, and each maximal
/// invalid subpart of `bytes` one U+FFFD, as decode_utf8_lossy replaces it (utf8.h).
std::u16string utf16_from_utf8(std::string_view bytes);

/// UTF-8 from UTF-16: a high surrogate followed by a low one is one code point above U+FFFF;
/// a surrogate without its partner becomes U+FFFD. Valid UTF-16 round-trips through
/// utf16_from_utf8 unchanged.
std::string utf8_from_utf16(std::u16string_view units);

}  // namespace text
