#include <windows.h>

#include "process/core/private_folder.h"
#include "process/win32/wide_text.h"

namespace process {

// The error codes are Win32's. A folder made in the user's temporary folder inherits its access
// list, which lets in the user alone, as mode 0700 does on POSIX.

bool something_at(const std::string& path) noexcept {
    try {
        return ::GetFileAttributesW(wide_from_utf8(path).c_str()) != INVALID_FILE_ATTRIBUTES;
    } catch (...) {
        return false;
    }
}

int make_private_folder(const std::string& path) noexcept {
    try {
        // Fails when anything is there already: the folder is new, and the caller's.
        if (::CreateDirectoryW(wide_from_utf8(path).c_str(), nullptr)) return 0;
        return static_cast<int>(::GetLastError());
    } catch (...) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

int remove_empty_folder(const std::string& path) noexcept {
    try {
        if (::RemoveDirectoryW(wide_from_utf8(path).c_str())) return 0;
        return static_cast<int>(::GetLastError());
    } catch (...) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

}  // namespace process
