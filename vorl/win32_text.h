#pragma once

// Windows only: where text crosses between the tool's UTF-8 and the wide Win32 API, and where a
// Win32 error becomes the errno value the rest of the tool tests.

#include <string>
#include <string_view>

namespace vorl {

/// UTF-16 for the wide API from the tool's UTF-8 (invalid bytes become U+FFFD).
std::wstring wide_from_utf8(std::string_view text);

/// The tool's UTF-8 from UTF-16 of the wide API (unpaired surrogates become U+FFFD).
std::string utf8_from_wide(std::wstring_view text);

/// Sets errno for the Win32 error `code` and returns it: the errno value with the same meaning
/// (ERROR_FILE_NOT_FOUND is ENOENT, ERROR_ACCESS_DENIED is EACCES, ...) where there is one,
/// else -code, which describe_system_error turns back into the system's own text.
int set_errno_from_win32(unsigned long code);

/// set_errno_from_win32 of the calling thread's last Win32 error.
int set_errno_from_last_error();

}  // namespace vorl
