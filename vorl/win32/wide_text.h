#pragma once

// Windows only: where text crosses between the tool's UTF-8 and the wide Win32 API.

#include <string>
#include <string_view>

namespace vorl {

/// UTF-16 for the wide API from the tool's UTF-8 (invalid bytes become U+FFFD).
std::wstring wide_from_utf8(std::string_view text);

/// The tool's UTF-8 from UTF-16 of the wide API (unpaired surrogates become U+FFFD).
std::string utf8_from_wide(std::wstring_view text);

}  // namespace vorl
