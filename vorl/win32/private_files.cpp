#include <windows.h>
// Needs <windows.h> first.
#include <sddl.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "vorl/path_text.h"
#include "vorl/private_files.h"
#include "vorl/process_stamp.h"
#include "vorl/tool_error.h"
#include "vorl/win32/errno_mapping.h"
#include "vorl/win32/wide_text.h"

namespace vorl {

// Every file is opened with FILE_SHARE_DELETE, so that the renames and removals of other
// processes go ahead while it is open, as they do on POSIX. A reparse point whose tag makes
// it stand for another name (symbolic link, junction) counts as a link and is never
// followed; other reparse points (cloud placeholders, deduplicated files) are ordinary files.

namespace {

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

/// FileDispositionInfoEx (Windows 10 1709), which MinGW-w64 10 declares only for a version
/// number no _WIN32_WINNT value has.
constexpr auto disposition_info_ex = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);

/// How long a rename or removal that another program's open file holds up is retried: virus
/// scanners and indexers open new files for a moment, without FILE_SHARE_DELETE. A tree's
/// removal has this time in all, not for each of its entries.
constexpr auto busy_retry_for = std::chrono::seconds(1);
constexpr std::chrono::milliseconds max_pause(50);

/// Access lists for the user alone, protected from what the parent folder passes on: the
/// counterpart of modes 0700 and 0600. Built once; without them (the user's SID cannot be
/// read) a new entry takes the access list its folder passes on, as on any Windows system.
/// The process layer keeps its own copy of the folder's (process/win32/private_folder.cpp): the
/// tool stands apart from the suite's rooms on purpose, as any tool the suite judges does.
class PrivateSecurity {
  public:
    PrivateSecurity() {
        const std::wstring user = user_sid();
        if (user.empty()) return;
        folder_ = descriptor(L"D:P(A;OICI;FA;;;" + user + L")");
        file_ = descriptor(L"D:P(A;;FA;;;" + user + L")");
    }
    PrivateSecurity(const PrivateSecurity&) = delete;
    PrivateSecurity& operator=(const PrivateSecurity&) = delete;
    ~PrivateSecurity() {
        ::LocalFree(folder_.lpSecurityDescriptor);
        ::LocalFree(file_.lpSecurityDescriptor);
    }

    SECURITY_ATTRIBUTES* folder() { return folder_.lpSecurityDescriptor ? &folder_ : nullptr; }
    SECURITY_ATTRIBUTES* file() { return file_.lpSecurityDescriptor ? &file_ : nullptr; }

  private:
    static std::wstring user_sid() {
        HANDLE token = nullptr;
        if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
        const UniqueHandle owned(token);
        DWORD size = 0;
        ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        std::string buffer(size, '\0');
        if (!::GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) return {};
        wchar_t* text = nullptr;
        if (!::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid,
                                      &text)) {
            return {};
        }
        std::wstring sid(text);
        ::LocalFree(text);
        return sid;
    }

    static SECURITY_ATTRIBUTES descriptor(const std::wstring& sddl) {
        SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
        ::ConvertStringSecurityDescriptorToSecurityDescriptorW(
            sddl.c_str(), SDDL_REVISION_1, &attributes.lpSecurityDescriptor, nullptr);
        return attributes;
    }

    SECURITY_ATTRIBUTES folder_{};
    SECURITY_ATTRIBUTES file_{};
};

PrivateSecurity& private_security() {
    static PrivateSecurity security;
    return security;
}

/// The entry itself, opened to read its attributes, never through a link.
UniqueHandle open_entry(const std::filesystem::path& path, DWORD access) {
    const HANDLE handle =
        ::CreateFileW(path.c_str(), access, share_all, nullptr, OPEN_EXISTING,
                      FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    return UniqueHandle(handle == INVALID_HANDLE_VALUE ? no_handle : handle);
}

/// The attributes and reparse tag of an open entry; false with errno set.
bool attributes_of(NativeHandle handle, FILE_ATTRIBUTE_TAG_INFO& info) {
    if (::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info)) {
        return true;
    }
    set_errno_from_last_error();
    return false;
}

EntryKind kind_of(const FILE_ATTRIBUTE_TAG_INFO& info) {
    if ((info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
        IsReparseTagNameSurrogate(info.ReparseTag)) {
        return EntryKind::link;
    }
    if (info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) return EntryKind::folder;
    if (info.FileAttributes & FILE_ATTRIBUTE_DEVICE) return EntryKind::other;
    return EntryKind::regular_file;
}

/// entry_kind without the throw: none also when the entry cannot be seen, with errno set.
EntryKind try_entry_kind(const std::filesystem::path& path) {
    const UniqueHandle entry = open_entry(path, FILE_READ_ATTRIBUTES);
    FILE_ATTRIBUTE_TAG_INFO info{};
    if (!entry.is_open()) {
        set_errno_from_last_error();
        return EntryKind::none;
    }
    if (!attributes_of(entry.get(), info)) return EntryKind::none;
    return kind_of(info);
}

using Deadline = std::chrono::steady_clock::time_point;

Deadline busy_retry_deadline() {
    return std::chrono::steady_clock::now() + busy_retry_for;
}

/// Runs `attempt` until it succeeds, fails for a reason other than a file held open by
/// someone else, or `give_up` has come (then it is tried once more); its result, with errno
/// set on failure.
template <typename Attempt>
bool retry_while_busy(Attempt attempt, Deadline give_up = busy_retry_deadline()) {
    for (std::chrono::milliseconds pause(1);; pause = std::min(pause * 2, max_pause)) {
        if (attempt()) return true;
        const DWORD error = ::GetLastError();
        const auto now = std::chrono::steady_clock::now();
        if ((error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION &&
             error != ERROR_ACCESS_DENIED) ||
            now >= give_up) {
            set_errno_from_win32(error);
            return false;
        }
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(pause, give_up - now));
    }
}

/// Removes the entry `path` itself (a file, an empty folder, or a link of either kind) at
/// once: with POSIX semantics where the system has them, its name is gone even while others
/// hold it open. Held up, it is retried until `give_up`. False with errno set.
bool delete_entry(const std::filesystem::path& path, bool is_folder,
                  Deadline give_up = busy_retry_deadline()) {
    return retry_while_busy(
        [&] {
            if (const UniqueHandle entry = open_entry(path, DELETE); entry.is_open()) {
                FILE_DISPOSITION_INFO_EX disposition{
                    FILE_DISPOSITION_FLAG_DELETE | FILE_DISPOSITION_FLAG_POSIX_SEMANTICS |
                    FILE_DISPOSITION_FLAG_IGNORE_READONLY_ATTRIBUTE};
                if (::SetFileInformationByHandle(entry.get(), disposition_info_ex, &disposition,
                                                 sizeof disposition)) {
                    return true;
                }
            }
            // Systems before Windows 10 1709, and file systems without POSIX semantics.
            if (is_folder) return ::RemoveDirectoryW(path.c_str()) != 0;
            ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            return ::DeleteFileW(path.c_str()) != 0;
        },
        give_up);
}

/// Owns the handle of a listing (FindFirstFileExW), which FindClose closes, not CloseHandle:
/// a name that cannot be kept (the memory it needs) throws out of the listing, and the search
/// closes all the same.
class Search {
  public:
    explicit Search(HANDLE handle) noexcept : handle_(handle) {}
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;
    ~Search() {
        if (is_open()) ::FindClose(handle_);
    }
    HANDLE get() const noexcept { return handle_; }
    bool is_open() const noexcept { return handle_ != INVALID_HANDLE_VALUE; }

  private:
    HANDLE handle_;
};

/// The names in `dir`, "." and ".." left out; false with errno set.
bool list_entries(const std::filesystem::path& dir, std::vector<std::string>& names) {
    WIN32_FIND_DATAW found;
    const std::filesystem::path pattern = dir / L"*";
    const Search search(::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, 0));
    if (!search.is_open()) {
        if (::GetLastError() == ERROR_FILE_NOT_FOUND) return true;
        set_errno_from_last_error();
        return false;
    }
    do {
        const std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(utf8_from_wide(name));
    } while (::FindNextFileW(search.get(), &found));
    const DWORD error = ::GetLastError();
    if (error == ERROR_NO_MORE_FILES) return true;
    set_errno_from_win32(error);
    return false;
}

/// Keeps `file` when it is open on a regular file, as open_regular_file promises; names the
/// file, `below` the folder `base`, in `problem` otherwise.
UniqueHandle only_regular(UniqueHandle file, const std::filesystem::path& base,
                          std::string_view below, std::string& problem, std::uint64_t* size) {
    if (!file.is_open()) {
        const int error = errno;
        problem = error == ENOENT ? "" : system_error_text("open " + path_text(base, below), error);
        errno = error;
        return file;
    }
    FILE_ATTRIBUTE_TAG_INFO info{};
    FILE_STANDARD_INFO standard{};
    if (!attributes_of(file.get(), info) ||
        !::GetFileInformationByHandleEx(file.get(), FileStandardInfo, &standard, sizeof standard)) {
        problem = system_error_text("inspect " + path_text(base, below), errno);
        return UniqueHandle();
    }
    if (kind_of(info) != EntryKind::regular_file || ::GetFileType(file.get()) != FILE_TYPE_DISK) {
        problem = "cannot read " + path_text(base, below) + ": not a regular file";
        return UniqueHandle();
    }
    if (size) *size = static_cast<std::uint64_t>(standard.EndOfFile.QuadPart);
    return file;
}

UniqueHandle open_for_reading(const std::filesystem::path& path) {
    const HANDLE handle =
        ::CreateFileW(path.c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING,
                      FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        set_errno_from_last_error();
        return UniqueHandle();
    }
    return UniqueHandle(handle);
}

}  // namespace

EntryKind entry_kind(const std::filesystem::path& path) {
    const EntryKind kind = try_entry_kind(path);
    // A file where a folder on the way should be is no entry either, as on POSIX.
    if (kind == EntryKind::none && errno != ENOENT && errno != ENOTDIR) {
        throw_system("look up " + path_text(path), errno);
    }
    return kind;
}

void make_private_dirs(const std::filesystem::path& dir) {
    // The data home itself may be a link or junction the user set up.
    const DWORD attributes = ::GetFileAttributesW(dir.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
    if (::CreateDirectoryW(dir.c_str(), private_security().folder())) return;
    DWORD error = ::GetLastError();
    if (error == ERROR_PATH_NOT_FOUND && dir.has_parent_path() && dir.parent_path() != dir) {
        make_private_dirs(dir.parent_path());
        if (::CreateDirectoryW(dir.c_str(), private_security().folder())) return;
        error = ::GetLastError();
    }
    const DWORD now = ::GetFileAttributesW(dir.c_str());
    if (now != INVALID_FILE_ATTRIBUTES && (now & FILE_ATTRIBUTE_DIRECTORY)) return;
    throw_system("create folder " + path_text(dir), set_errno_from_win32(error));
}

void make_private_dir(const std::filesystem::path& dir) {
    if (::CreateDirectoryW(dir.c_str(), private_security().folder())) return;
    const DWORD error = ::GetLastError();
    if (error == ERROR_ALREADY_EXISTS && try_entry_kind(dir) == EntryKind::folder) return;
    throw_system("create folder " + path_text(dir), set_errno_from_win32(error));
}

UniqueHandle create_private_file(const std::filesystem::path& path) {
    const HANDLE handle = ::CreateFileW(
        path.c_str(), GENERIC_READ | GENERIC_WRITE, share_all, private_security().file(),
        CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        set_errno_from_last_error();
        return UniqueHandle();
    }
    return UniqueHandle(handle);
}

bool rename_entry(const std::filesystem::path& from, const std::filesystem::path& to) {
    // MoveFileEx moves the entry itself: a link at `from` or `to` is moved or replaced.
    const auto move = [&] {
        return ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
    };
    if (move()) return true;
    // A folder is never replaced; POSIX says so with EEXIST or ENOTEMPTY.
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND &&
        try_entry_kind(to) == EntryKind::folder) {
        errno = EEXIST;
        return false;
    }
    ::SetLastError(error);
    return retry_while_busy(move);
}

bool remove_file(const std::filesystem::path& path) {
    return delete_entry(path, false);
}

UniqueHandle open_regular_file(const std::filesystem::path& path, std::string& problem,
                               std::uint64_t* size) {
    return only_regular(open_for_reading(path), path, "", problem, size);
}

Folder::Folder(std::filesystem::path path, UniqueHandle handle)
    : path_(std::move(path)), handle_(std::move(handle)) {}

std::optional<Folder> Folder::open(const std::filesystem::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (set_errno_from_last_error() == ENOENT) return std::nullopt;
        throw_system("read folder " + path_text(path), errno);
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        throw_system("read folder " + path_text(path), ENOTDIR);
    }
    return Folder(path, UniqueHandle());
}

std::vector<std::string> Folder::sorted_entry_names(bool (*keep)(std::string_view name)) const {
    std::vector<std::string> names;
    if (!list_entries(path_, names)) throw_system("read folder " + path_text(path_), errno);
    keep_sorted(names, keep);
    return names;
}

std::vector<std::string> sorted_entry_names(const std::filesystem::path& dir,
                                            bool (*keep)(std::string_view name)) {
    std::vector<std::string> names;
    if (!list_entries(dir, names)) {
        if (errno == ENOENT) return {};
        throw_system("read folder " + path_text(dir), errno);
    }
    keep_sorted(names, keep);
    return names;
}

bool Folder::read_small_file(std::string_view relative, std::uint64_t max_bytes, std::string& out,
                             std::string& problem) const {
    // Each folder on the way is checked to be no link before the file is opened below it.
    std::filesystem::path at = path_;
    std::string_view rest = relative;
    for (std::size_t slash = rest.find('/'); slash != std::string_view::npos;
         slash = rest.find('/')) {
        at /= path_from_utf8(rest.substr(0, slash));
        rest.remove_prefix(slash + 1);
        const EntryKind kind = try_entry_kind(at);
        if (kind == EntryKind::folder) continue;
        problem = kind == EntryKind::none && errno == ENOENT
                      ? ""
                      : "cannot read " + path_text(path_, relative) + ": " + path_text(at) +
                            " is not a folder";
        return false;
    }
    std::uint64_t size = 0;
    const UniqueHandle file =
        only_regular(open_for_reading(at / path_from_utf8(rest)), path_, relative, problem, &size);
    if (!file.is_open()) return false;
    return read_whole_file(file.get(), size, max_bytes, path_, relative, out, problem);
}

namespace {

/// remove_tree, with what others hold up retried until `give_up`.
int remove_tree_until(const std::filesystem::path& path, Deadline give_up) {
    const EntryKind kind = try_entry_kind(path);
    if (kind == EntryKind::none) return errno == ENOENT ? 0 : errno;
    if (kind == EntryKind::folder) {
        std::vector<std::string> names;
        if (!list_entries(path, names)) return errno == ENOENT ? 0 : errno;
        int first_error = 0;
        for (const std::string& name : names) {
            const int error = remove_tree_until(path / path_from_utf8(name), give_up);
            if (first_error == 0) first_error = error;
        }
        if (delete_entry(path, true, give_up) || errno == ENOENT) return 0;
        return first_error != 0 ? first_error : errno;
    }
    // A link is removed itself, whatever it names: a junction or folder link as a folder.
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    const bool folder_link =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    if (delete_entry(path, folder_link, give_up) || errno == ENOENT) return 0;
    return errno;
}

}  // namespace

int remove_tree(const std::filesystem::path& path) {
    return remove_tree_until(path, busy_retry_deadline());
}

UniqueHandle unnamed_temp_file() {
    wchar_t folder[MAX_PATH + 1];
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH) {
        throw_system("find the temporary folder", set_errno_from_last_error());
    }
    const std::filesystem::path dir(std::wstring(folder, length));
    for (;;) {
        // The name only needs to be new; the file is gone with its handle, even on a crash.
        const std::filesystem::path path =
            dir / path_from_utf8("vorl-body-" + unique_name_part() + ".tmp");
        const HANDLE handle =
            ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE,
                          private_security().file(), CREATE_NEW,
                          FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (handle != INVALID_HANDLE_VALUE) return UniqueHandle(handle);
        if (::GetLastError() != ERROR_FILE_EXISTS) {
            throw_system("create a temporary file in " + path_text(dir),
                         set_errno_from_last_error());
        }
    }
}

}  // namespace vorl
