#include "process/file_probe.h"

#include <windows.h>

#include "process/os_error.h"
#include "process/win32/wide_text.h"

namespace process {

std::optional<std::string> why_not_executable(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(wide_from_utf8(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return error_reason(static_cast<int>(::GetLastError()));
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return std::string("is a directory");
    // Windows has no execute permission to ask for: starting the file is the only test.
    return std::nullopt;
}

bool is_file(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(wide_from_utf8(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool windows_program_names() noexcept {
    return true;
}

}  // namespace process
