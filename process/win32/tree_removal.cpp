#include <windows.h>

#include <string>

#include "process/tree_removal.h"
#include "process/win32/wide_text.h"

namespace process {
namespace {

// The error codes are Win32's.

constexpr int kPasses = 3;

bool is_gone(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

int remove_entry(const std::wstring& path);

/// Removes everything in the folder `path`; 0, or the error of the first entry that stayed.
int empty_folder(const std::wstring& path) {
    WIN32_FIND_DATAW found;
    HANDLE listing = ::FindFirstFileW((path + L"\\*").c_str(), &found);
    if (listing == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return is_gone(error) || error == ERROR_NO_MORE_FILES ? 0 : static_cast<int>(error);
    }
    int first_error = 0;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const int error = remove_entry(path + L"\\" + name);
        if (first_error == 0) first_error = error;
    } while (::FindNextFileW(listing, &found));
    ::FindClose(listing);
    return first_error;
}

/// Removes `path`: a file, a link or junction itself (never what it points to: a reparse point
/// is never entered), or a folder with its contents. Read-only attributes are cleared first.
int remove_entry(const std::wstring& path) {
    for (int pass = 0;; ++pass) {
        const DWORD attributes = ::GetFileAttributesW(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            const DWORD error = ::GetLastError();
            return is_gone(error) ? 0 : static_cast<int>(error);
        }
        if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
            ::SetFileAttributesW(path.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
        }
        const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        int emptying = 0;
        if (folder && !link) emptying = empty_folder(path);
        const BOOL removed =
            folder ? ::RemoveDirectoryW(path.c_str()) : ::DeleteFileW(path.c_str());
        if (removed) return 0;
        const DWORD error = ::GetLastError();
        if (is_gone(error)) return 0;
        // What stopped the emptying says more than the "not empty" that follows from it; only
        // a folder refilled meanwhile is worth emptying again.
        if (error != ERROR_DIR_NOT_EMPTY || pass + 1 == kPasses) {
            return emptying != 0 ? emptying : static_cast<int>(error);
        }
    }
}

}  // namespace

int remove_tree(const std::string& path) noexcept {
    try {
        std::wstring wide = wide_from_utf8(path);
        while (wide.size() > 1 && (wide.back() == L'\\' || wide.back() == L'/')) wide.pop_back();
        if (wide.empty()) return ERROR_INVALID_NAME;
        return remove_entry(wide);
    } catch (...) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

}  // namespace process
