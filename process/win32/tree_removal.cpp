#include "process/tree_removal.h"

#include <windows.h>

#include <chrono>
#include <string>

#include "process/core/retry_budget.h"
#include "process/win32/handles.h"
#include "process/win32/wide_text.h"
#include "text/windows_path.h"

namespace process {
namespace {

// The error codes are Win32's. Every path is in the \\?\ form, which reaches past MAX_PATH: a
// tool may well leave a deeper tree in its home.

/// How long one removal waits, in all, for entries that others hold for a moment: virus
/// scanners and indexers open each new file without FILE_SHARE_DELETE, a process that was just
/// ended closes its files a moment later, and a file whose deletion waits for its last handle
/// keeps its folder from being removed meanwhile.
constexpr std::chrono::seconds kHoldUpsWaitedFor(1);

/// FileDispositionInfoEx (Windows 10 1709), which MinGW-w64 declares only for a version number
/// no _WIN32_WINNT value has.
constexpr auto kDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);

bool held_up(int error) {
    // ERROR_ACCESS_DENIED is also what opening an entry whose deletion is pending gives.
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
           error == ERROR_LOCK_VIOLATION || error == ERROR_DELETE_PENDING ||
           error == ERROR_DIR_NOT_EMPTY;
}

/// Whether `error`, met at `path`, says that the entry is gone. "Path not found" says that a
/// folder on the way is missing: the entry is gone only if its parent is too, not when the
/// parent is there and the path failed to reach into it.
bool entry_is_gone(DWORD error, const std::wstring& path) {
    if (error == ERROR_FILE_NOT_FOUND) return true;
    if (error != ERROR_PATH_NOT_FOUND) return false;
    const std::size_t slash = path.find_last_of(L'\\');
    if (slash == std::wstring::npos) return false;
    std::wstring parent = path.substr(0, slash);
    if (!parent.empty() && parent.back() == L':') parent += L'\\';
    if (::GetFileAttributesW(parent.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    const DWORD parent_error = ::GetLastError();
    return parent_error == ERROR_FILE_NOT_FOUND || parent_error == ERROR_PATH_NOT_FOUND;
}

/// Deletes the entry `path` itself (a file, an empty folder, or a link of either kind): with
/// POSIX semantics where the system has them, so that its name is gone at once even while
/// others hold it open; else, where the system refuses them, as Windows always did, once the
/// last handle to it closes. 0 or the error.
int delete_entry(const std::wstring& path) {
    const OwnedHandle entry(::CreateFileW(
        path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!entry.is_valid()) return static_cast<int>(::GetLastError());
    FILE_DISPOSITION_INFO_EX posix{FILE_DISPOSITION_FLAG_DELETE |
                                   FILE_DISPOSITION_FLAG_POSIX_SEMANTICS |
                                   FILE_DISPOSITION_FLAG_IGNORE_READONLY_ATTRIBUTE};
    if (::SetFileInformationByHandle(entry.get(), kDispositionInfoEx, &posix, sizeof posix)) {
        return 0;
    }
    // Systems before Windows 10 1709, file systems without POSIX semantics (FAT, network
    // shares), and Wine.
    FILE_DISPOSITION_INFO plain{TRUE};
    if (::SetFileInformationByHandle(entry.get(), FileDispositionInfo, &plain, sizeof plain)) {
        return 0;
    }
    return static_cast<int>(::GetLastError());
}

int remove_entry(const std::wstring& path, RetryBudget& budget);

/// Removes everything in the folder `path`; 0, or the error of the first entry that stayed.
int empty_folder(const std::wstring& path, RetryBudget& budget) {
    WIN32_FIND_DATAW found;
    HANDLE listing = ::FindFirstFileW((path + L"\\*").c_str(), &found);
    if (listing == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return entry_is_gone(error, path) || error == ERROR_NO_MORE_FILES ? 0
                                                                          : static_cast<int>(error);
    }
    int first_error = 0;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const int error = remove_entry(path + L"\\" + name, budget);
        if (first_error == 0) first_error = error;
    } while (::FindNextFileW(listing, &found));
    ::FindClose(listing);
    return first_error;
}

/// Removes `path`: a file, a link or junction itself (never what it points to: a reparse point
/// is never entered), or a folder with its contents. Read-only attributes are cleared first.
/// What others hold for a moment is tried again while `budget` lasts, a folder emptied again
/// each time, so that one refilled meanwhile is removed as well.
int remove_entry(const std::wstring& path, RetryBudget& budget) {
    int emptying = 0;
    const int error = budget.run(
        [&]() -> int {
            const DWORD attributes = ::GetFileAttributesW(path.c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES) {
                const DWORD missing = ::GetLastError();
                return entry_is_gone(missing, path) ? 0 : static_cast<int>(missing);
            }
            if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
                ::SetFileAttributesW(path.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
            }
            const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
            if (folder && !link) emptying = empty_folder(path, budget);
            const int deleted = delete_entry(path);
            return deleted == 0 || entry_is_gone(static_cast<DWORD>(deleted), path) ? 0 : deleted;
        },
        held_up);
    // What stopped the emptying says more than the "not empty" that follows from it.
    return error == ERROR_DIR_NOT_EMPTY && emptying != 0 ? emptying : error;
}

/// `path` as a full path in the \\?\ form; empty when it has no full form.
std::wstring long_form(std::wstring path) {
    if (!path.starts_with(L"\\\\?\\")) {
        const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
        if (size == 0) return {};
        std::wstring full(size, L'\0');
        const DWORD length = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
        if (length == 0 || length >= size) return {};
        full.resize(length);
        path = std::move(full);
    }
    return wide_from_utf8(text::extended_length_path(utf8_from_wide(path)));
}

}  // namespace

int remove_tree(const std::string& path) noexcept {
    try {
        std::wstring wide = wide_from_utf8(path);
        // "C:\" keeps its backslash: without it, it would name the current folder of drive C.
        while (wide.size() > 1 && (wide.back() == L'\\' || wide.back() == L'/') &&
               wide[wide.size() - 2] != L':') {
            wide.pop_back();
        }
        if (wide.empty()) return ERROR_INVALID_NAME;
        const std::wstring full = long_form(wide);
        if (full.empty()) return ERROR_INVALID_NAME;
        RetryBudget budget(kHoldUpsWaitedFor);
        return remove_entry(full, budget);
    } catch (...) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

}  // namespace process
