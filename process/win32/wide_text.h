#pragma once

// Windows only: the one place where the suite's UTF-8 crosses to and from the UTF-16 of the
// wide (...W) API, for paths, arguments and environment strings alike (text/utf16.h converts).

#include <string>
#include <string_view>

namespace process {

/// UTF-16 for the wide API from UTF-8 (each maximal invalid subpart becomes U+FFFD).
std::wstring wide_from_utf8(std::string_view text);

/// UTF-8 from the UTF-16 of the wide API (unpaired surrogates become U+FFFD).
std::string utf8_from_wide(std::wstring_view text);

}  // namespace process
