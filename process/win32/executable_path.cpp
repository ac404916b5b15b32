#include "process/executable_path.h"

#include <windows.h>

#include "process/win32/wide_text.h"

namespace process {

void note_invoked_name(const char*) noexcept {
    // The system tells the path itself.
}

std::string running_executable() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return "";
        // A path that filled the buffer may have been cut: try again with more room.
        if (length < path.size()) {
            path.resize(length);
            return utf8_from_wide(path);
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace process
