// A tree is removed through handles, never by path below its top, as Rust's standard library
// removes one since CVE-2022-21658: each folder is opened once, without following a reparse
// point, checked on that handle, listed through it, and each of its entries is opened and
// deleted relative to it (NtCreateFile with the folder's handle as the root). A folder that a
// tool swaps for a junction between its listing and its removal is then opened as the junction
// it has become, which is removed as a link: by path, the removal would have entered it and
// emptied its target, outside the sandbox. Only real Windows shows such a race; the Windows
// tests check that links and junctions in the tree are removed as links.
//
// The error codes are Win32's. The top is opened by its full path in the NT form (\??\C:\...),
// which reaches past MAX_PATH, as do the relative opens below it.

#include "process/tree_removal.h"

#include <windows.h>
// Needs <windows.h> first.
#include <winternl.h>

#include <string>
#include <vector>

#include "process/core/retry_budget.h"
#include "process/win32/handles.h"
#include "process/win32/hold_ups.h"
#include "process/win32/private_folder_security.h"
#include "process/win32/wide_text.h"
#include "text/windows_path.h"

namespace process {
namespace {

/// FileDispositionInfoEx (Windows 10 1709), which MinGW-w64 declares only for a version number
/// no _WIN32_WINNT value has.
constexpr auto kDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);

/// The NT statuses a relative open tells apart, which RtlNtStatusToDosError would both make
/// ERROR_ACCESS_DENIED: a deletion still pending ends by itself, a denial does not.
constexpr NTSTATUS kStatusDeletePending = static_cast<NTSTATUS>(0xC0000056);

/// What an entry is opened with: enough to read and clear its attributes and to delete it, and
/// to list it when it is a folder; never the right to read a file's data, which a scanner's
/// sharing could refuse where it lets a deletion through.
constexpr ACCESS_MASK kEntryAccess =
    DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE;

using NtCreateFileCall = NTSTATUS(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES,
                                          PIO_STATUS_BLOCK, PLARGE_INTEGER, ULONG, ULONG, ULONG,
                                          ULONG, PVOID, ULONG);
using StatusToErrorCall = ULONG(NTAPI*)(NTSTATUS);

/// The two calls of ntdll this file needs, looked up once: MinGW-w64 declares them, and ntdll
/// is in every Windows process, so no import library is needed for them.
struct NtCalls {
    NtCreateFileCall create_file = nullptr;
    StatusToErrorCall status_to_error = nullptr;

    NtCalls() {
        const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
        if (ntdll == nullptr) return;
        // Through void (*)(), the one function type GCC lets any other be cast from quietly.
        create_file = reinterpret_cast<NtCreateFileCall>(
            reinterpret_cast<void (*)()>(::GetProcAddress(ntdll, "NtCreateFile")));
        status_to_error = reinterpret_cast<StatusToErrorCall>(
            reinterpret_cast<void (*)()>(::GetProcAddress(ntdll, "RtlNtStatusToDosError")));
    }
};

const NtCalls& nt_calls() {
    static const NtCalls calls;
    return calls;
}

/// Opens the entry `name` of the open folder `folder` (or, with no folder, the entry at the NT
/// path `name`) itself, never through a reparse point; 0 or the Win32 error.
DWORD open_entry(HANDLE folder, const std::wstring& name, ACCESS_MASK access, OwnedHandle& out) {
    const NtCalls& nt = nt_calls();
    if (nt.create_file == nullptr || nt.status_to_error == nullptr) return ERROR_PROC_NOT_FOUND;
    if (name.size() * sizeof(wchar_t) > 0xFFFE) return ERROR_FILENAME_EXCED_RANGE;
    UNICODE_STRING object_name{};
    object_name.Buffer = const_cast<wchar_t*>(name.c_str());
    object_name.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    object_name.MaximumLength = object_name.Length;
    OBJECT_ATTRIBUTES attributes{};
    attributes.Length = sizeof attributes;
    attributes.RootDirectory = folder;
    attributes.ObjectName = &object_name;
    IO_STATUS_BLOCK io{};
    HANDLE handle = nullptr;
    const NTSTATUS status = nt.create_file(
        &handle, access | SYNCHRONIZE, &attributes, &io, nullptr, 0,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN,
        FILE_OPEN_REPARSE_POINT | FILE_OPEN_FOR_BACKUP_INTENT | FILE_SYNCHRONOUS_IO_NONALERT,
        nullptr, 0);
    if (status >= 0) {
        out = OwnedHandle(handle);
        return 0;
    }
    if (status == kStatusDeletePending) return ERROR_DELETE_PENDING;
    return nt.status_to_error(status);
}

/// Whether `error`, met opening the entry `name` of `folder`, says that the entry is gone. For
/// the top, "path not found" says that a folder on the way is missing: the entry is gone only if
/// its parent is too, not when the parent is there and the path failed to reach into it.
bool entry_is_gone(DWORD error, HANDLE folder, const std::wstring& name) {
    if (error == ERROR_FILE_NOT_FOUND) return true;
    if (error != ERROR_PATH_NOT_FOUND || folder != nullptr) return false;
    const std::size_t slash = name.find_last_of(L'\\');
    if (slash == std::wstring::npos) return false;
    // The parent's NT path in the \\?\ form the Win32 calls take.
    std::wstring parent = L"\\\\?\\" + name.substr(4, slash - 4);
    if (!parent.empty() && parent.back() == L':') parent += L'\\';
    if (::GetFileAttributesW(parent.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    const DWORD parent_error = ::GetLastError();
    return parent_error == ERROR_FILE_NOT_FOUND || parent_error == ERROR_PATH_NOT_FOUND;
}

/// Gives the entry `name` of `folder` the access list of a private folder, the user's alone:
/// a tool may lock a folder as `chmod 0500` does on POSIX, with a protected access list that
/// lets no one delete or add, and the owner of an entry may always change its list. 0 or the
/// error (access denied where the user does not own the entry).
DWORD unlock_entry(HANDLE folder, const std::wstring& name) {
    const SECURITY_ATTRIBUTES* user_only = private_folder_attributes();
    if (user_only == nullptr) return ERROR_ACCESS_DENIED;
    OwnedHandle entry;
    if (const DWORD error = open_entry(folder, name, WRITE_DAC | READ_CONTROL, entry); error != 0)
        return error;
    // The list goes on this entry alone (its descriptor is marked protected): SetSecurityInfo
    // would also pass it on to everything below, by path, before the removal gets there.
    return ::SetKernelObjectSecurity(entry.get(), DACL_SECURITY_INFORMATION,
                                     user_only->lpSecurityDescriptor)
               ? 0
               : ::GetLastError();
}

/// Deletes the open entry `entry` itself (a file, an empty folder, or a link of either kind):
/// with POSIX semantics where the system has them, so that its name is gone at once even while
/// others hold it open; else, where the system refuses them, as Windows always did, once the
/// last handle to it closes. 0 or the error.
int delete_open_entry(HANDLE entry) {
    FILE_DISPOSITION_INFO_EX posix{FILE_DISPOSITION_FLAG_DELETE |
                                   FILE_DISPOSITION_FLAG_POSIX_SEMANTICS |
                                   FILE_DISPOSITION_FLAG_IGNORE_READONLY_ATTRIBUTE};
    if (::SetFileInformationByHandle(entry, kDispositionInfoEx, &posix, sizeof posix)) return 0;
    // Systems before Windows 10 1709, file systems without POSIX semantics (FAT, network
    // shares), and Wine.
    FILE_DISPOSITION_INFO plain{TRUE};
    if (::SetFileInformationByHandle(entry, FileDispositionInfo, &plain, sizeof plain)) return 0;
    return static_cast<int>(::GetLastError());
}

/// The names in the open folder `folder`, "." and ".." left out, read through its handle from
/// the start; 0 or the error.
DWORD list_folder(HANDLE folder, std::vector<std::wstring>& names) {
    alignas(LONGLONG) static thread_local char buffer[64 * 1024];
    FILE_INFO_BY_HANDLE_CLASS which = FileIdBothDirectoryRestartInfo;
    for (;;) {
        if (!::GetFileInformationByHandleEx(folder, which, buffer, sizeof buffer)) {
            const DWORD error = ::GetLastError();
            return error == ERROR_NO_MORE_FILES ? 0 : error;
        }
        which = FileIdBothDirectoryInfo;
        for (const char* at = buffer;;) {
            const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
            const std::wstring_view name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
            if (name != L"." && name != L"..") names.emplace_back(name);
            if (entry->NextEntryOffset == 0) break;
            at += entry->NextEntryOffset;
        }
    }
}

/// What became of an entry's removal: 0 or the error of the first step that stayed, and
/// whether waiting could not end it (a denial that unlocking did not lift).
struct Outcome {
    int error = 0;
    bool final = false;
};

Outcome remove_entry(HANDLE folder, const std::wstring& name, bool listed_as_folder,
                     RetryBudget& budget);

/// Removes everything in the open folder `folder`: the first outcome that stayed, final when
/// any entry's is.
Outcome empty_folder(HANDLE folder, RetryBudget& budget) {
    std::vector<std::wstring> names;
    if (const DWORD error = list_folder(folder, names); error != 0)
        return {static_cast<int>(error), false};
    Outcome first;
    for (const std::wstring& name : names) {
        // The listing's word on what the entry is only chooses the rights to open it with; the
        // entry's handle decides.
        const Outcome outcome = remove_entry(folder, name, false, budget);
        if (first.error == 0) first = outcome;
        first.final = first.final || outcome.final;
    }
    return first;
}

/// Whether the entry that `info` describes is a link: a reparse point whose tag makes it stand
/// for another name (a symbolic link, a junction), as the reference tool tells them. Other
/// reparse points (cloud placeholders, deduplicated files) are ordinary files and folders.
bool is_link(const FILE_ATTRIBUTE_TAG_INFO& info) {
    return (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
           IsReparseTagNameSurrogate(info.ReparseTag);
}

/// Removes the entry `name` of the open folder `folder` (with no folder: the entry at the NT
/// path `name`): a file or a link itself (never what it points to), or a folder with its
/// contents. Read-only attributes are cleared first, and an entry that its access list keeps
/// from the user is given the user's own list once. What others hold for a moment is tried
/// again while `budget` lasts, a folder emptied again each time, so that one refilled meanwhile
/// is removed as well; a denial that the new list did not lift is not waited for.
Outcome remove_entry(HANDLE folder, const std::wstring& name, bool listed_as_folder,
                     RetryBudget& budget) {
    Outcome emptying;
    bool unlocked = false;
    bool final = false;
    bool as_folder = listed_as_folder;
    const int error = budget.run(
        [&]() -> int {
            OwnedHandle entry;
            const ACCESS_MASK access = kEntryAccess | (as_folder ? FILE_LIST_DIRECTORY : 0);
            DWORD opened = open_entry(folder, name, access, entry);
            if (opened == ERROR_ACCESS_DENIED && !unlocked) {
                unlocked = true;
                if (unlock_entry(folder, name) == 0)
                    opened = open_entry(folder, name, access, entry);
            }
            if (opened == ERROR_ACCESS_DENIED) final = true;
            if (opened != 0)
                return entry_is_gone(opened, folder, name) ? 0 : static_cast<int>(opened);
            FILE_ATTRIBUTE_TAG_INFO info{};
            if (!::GetFileInformationByHandleEx(entry.get(), FileAttributeTagInfo, &info,
                                                sizeof info)) {
                return static_cast<int>(::GetLastError());
            }
            bool link = is_link(info);
            bool is_folder = (info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !link;
            if (is_folder && !as_folder) {
                // A folder needs the right to list it: opened again with it, and what that
                // handle says is what counts.
                as_folder = true;
                entry.reset();
                opened = open_entry(folder, name, access | FILE_LIST_DIRECTORY, entry);
                if (opened != 0)
                    return entry_is_gone(opened, folder, name) ? 0 : static_cast<int>(opened);
                if (!::GetFileInformationByHandleEx(entry.get(), FileAttributeTagInfo, &info,
                                                    sizeof info)) {
                    return static_cast<int>(::GetLastError());
                }
                link = is_link(info);
                is_folder = (info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !link;
            }
            if ((info.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
                FILE_BASIC_INFO basic{};
                basic.FileAttributes = info.FileAttributes & ~DWORD{FILE_ATTRIBUTE_READONLY};
                if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
                ::SetFileInformationByHandle(entry.get(), FileBasicInfo, &basic, sizeof basic);
            }
            if (is_folder) emptying = empty_folder(entry.get(), budget);
            const int deleted = delete_open_entry(entry.get());
            // A folder that stays full of what no wait will remove is not waited for either.
            if (deleted == ERROR_DIR_NOT_EMPTY && emptying.final) final = true;
            return deleted;
        },
        [&](int e) { return !final && held_up(e); });
    // What stopped the emptying says more than the "not empty" that follows from it.
    if (error == ERROR_DIR_NOT_EMPTY && emptying.error != 0) return {emptying.error, final};
    return {error, final && error != 0};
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
        if (full.size() <= 4) return ERROR_INVALID_NAME;
        // \\?\C:\x is \??\C:\x to NtCreateFile, \\?\UNC\server\share\x is \??\UNC\server\...
        const std::wstring nt_path = L"\\??\\" + full.substr(4);
        RetryBudget budget(kHoldUpsWaitedFor);
        return remove_entry(nullptr, nt_path, true, budget).error;
    } catch (...) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

}  // namespace process
