#pragma once

// Windows only: what the run writes to a console, for win32/file_descriptor (write_all) and
// win32/standard_streams.

#include <windows.h>

#include <string_view>

namespace process {

/// Whether `handle` is a console's screen buffer: GetConsoleMode succeeds on it (not on a file,
/// a pipe or NUL).
bool is_console(HANDLE handle) noexcept;

/// Writes `bytes`, UTF-8, to the console `console` as the text it is: converted to UTF-16 and
/// written with WriteConsoleW, whatever the console's code page. A character cut between two
/// writes to the same console is held back until the next one completes it. Returns 0 or the
/// Win32 error of the failing write.
DWORD write_to_console(HANDLE console, std::string_view bytes) noexcept;

}  // namespace process
