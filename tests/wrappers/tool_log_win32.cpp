#include <windows.h>

#include <cstdlib>

#include "process/win32/wide_text.h"
#include "tests/wrappers/tool_log.h"

namespace wrappers {

void log_line(const std::string& line) {
    const char* log = std::getenv(kToolLogVariable);
    if (log == nullptr || *log == '\0') return;
    // Opened for appending alone, each write goes whole to the end of the file.
    HANDLE file = ::CreateFileW(process::wide_from_utf8(log).c_str(), FILE_APPEND_DATA,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    ::WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    ::CloseHandle(file);
}

}  // namespace wrappers
