#include "vorl/private_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "vorl/host.h"
#include "vorl/path_text.h"
#include "vorl/posix/file_extras.h"
#include "vorl/tool_error.h"

namespace vorl {

namespace {

/// Owns a folder stream. (This file is compiled for strict POSIX, where libstdc++'s <memory>
/// does not build, so no std::unique_ptr.)
struct DirStream {
    DIR* stream;
    explicit DirStream(DIR* opened) : stream(opened) {}
    DirStream(const DirStream&) = delete;
    DirStream& operator=(const DirStream&) = delete;
    ~DirStream() {
        if (stream) ::closedir(stream);
    }
};

/// The entries of the folder open as `fd` (which the stream takes over), "." and ".." left out.
bool list_entries(int fd, std::vector<std::string>& names) {
    const DirStream folder(::fdopendir(fd));
    if (!folder.stream) {
        ::close(fd);
        return false;
    }
    errno = 0;
    while (const dirent* entry = ::readdir(folder.stream)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
        errno = 0;
    }
    return errno == 0;
}

int remove_tree_at(int dir_fd, const char* name) {
    if (::unlinkat(dir_fd, name, 0) == 0 || errno == ENOENT) return 0;
    // unlink of a folder fails with EISDIR on Linux and EPERM where POSIX allows it.
    if (errno != EISDIR && errno != EPERM) return errno;
    const UniqueHandle sub(::openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!sub.is_open()) return errno == ENOENT ? 0 : errno;
    std::vector<std::string> names;
    const int listing = ::dup(sub.get());
    if (listing < 0 || !list_entries(listing, names)) return errno;
    int first_error = 0;
    for (const std::string& entry : names) {
        const int error = remove_tree_at(sub.get(), entry.c_str());
        if (first_error == 0) first_error = error;
    }
    if (::unlinkat(dir_fd, name, AT_REMOVEDIR) == 0 || errno == ENOENT) return 0;
    return first_error != 0 ? first_error : errno;
}

/// Keeps `fd` when it is open on a regular file, as open_regular_file promises; names the
/// file, `below` the folder `base`, in `problem` otherwise.
UniqueHandle only_regular(UniqueHandle fd, const std::filesystem::path& base,
                          std::string_view below, std::string& problem, std::uint64_t* size) {
    if (!fd.is_open()) {
        const int error = errno;
        problem = error == ENOENT ? "" : system_error_text("open " + path_text(base, below), error);
        errno = error;
        return fd;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        problem = system_error_text("inspect " + path_text(base, below), errno);
        return UniqueHandle();
    }
    if (!S_ISREG(info.st_mode)) {
        problem = "cannot read " + path_text(base, below) + ": not a regular file";
        return UniqueHandle();
    }
    if (size) *size = static_cast<std::uint64_t>(info.st_size);
    return fd;
}

/// O_NONBLOCK: opening a FIFO must not wait for a writer; O_NOCTTY: a terminal planted as a
/// file must not become this process's own. only_regular refuses both anyway.
constexpr int read_flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC;

}  // namespace

EntryKind entry_kind(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return EntryKind::none;
        throw_system("look up " + path_text(path), errno);
    }
    if (S_ISDIR(info.st_mode)) return EntryKind::folder;
    if (S_ISREG(info.st_mode)) return EntryKind::regular_file;
    if (S_ISLNK(info.st_mode)) return EntryKind::link;
    return EntryKind::other;
}

void make_private_dirs(const std::filesystem::path& dir) {
    if (::mkdir(dir.c_str(), 0700) == 0) return;
    int error = errno;
    if (error == ENOENT && dir.has_parent_path() && dir.parent_path() != dir) {
        make_private_dirs(dir.parent_path());
        if (::mkdir(dir.c_str(), 0700) == 0) return;
        error = errno;
    }
    std::error_code ec;
    if (error == EEXIST && std::filesystem::is_directory(dir, ec)) return;
    throw_system("create folder " + path_text(dir), error);
}

void make_private_dir(const std::filesystem::path& dir) {
    if (::mkdir(dir.c_str(), 0700) == 0) return;
    const int error = errno;
    struct stat info {};
    if (error == EEXIST && ::lstat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return;
    throw_system("create folder " + path_text(dir), error);
}

UniqueHandle create_private_file(const std::filesystem::path& path) {
    return UniqueHandle(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
}

bool rename_entry(const std::filesystem::path& from, const std::filesystem::path& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool remove_file(const std::filesystem::path& path) {
    return ::unlink(path.c_str()) == 0;
}

UniqueHandle open_regular_file(const std::filesystem::path& path, std::string& problem,
                               std::uint64_t* size) {
    return only_regular(UniqueHandle(::open(path.c_str(), read_flags)), path, "", problem, size);
}

Folder::Folder(std::filesystem::path path, UniqueHandle handle)
    : path_(std::move(path)), handle_(std::move(handle)) {}

std::optional<Folder> Folder::open(const std::filesystem::path& path) {
    UniqueHandle fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.is_open()) {
        if (errno == ENOENT) return std::nullopt;
        throw_system("read folder " + path_text(path), errno);
    }
    return Folder(path, std::move(fd));
}

std::vector<std::string> Folder::sorted_entry_names(bool (*keep)(std::string_view name)) const {
    std::vector<std::string> names;
    // The stream takes a descriptor of its own and reads from the start.
    const int listing = ::openat(handle_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0 || !list_entries(listing, names)) {
        throw_system("read folder " + path_text(path_), errno);
    }
    keep_sorted(names, keep);
    return names;
}

std::vector<std::string> sorted_entry_names(const std::filesystem::path& dir,
                                            bool (*keep)(std::string_view name)) {
    std::vector<std::string> names;
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return names;
        throw_system("read folder " + path_text(dir), errno);
    }
    if (!list_entries(fd, names)) throw_system("read folder " + path_text(dir), errno);
    keep_sorted(names, keep);
    return names;
}

bool Folder::read_small_file(std::string_view relative, std::uint64_t max_bytes, std::string& out,
                             std::string& problem) const {
    std::uint64_t size = 0;
    const UniqueHandle file =
        only_regular(UniqueHandle(open_below(handle_.get(), relative, read_flags)), path_, relative,
                     problem, &size);
    if (!file.is_open()) return false;
    return read_whole_file(file.get(), size, max_bytes, path_, relative, out, problem);
}

int remove_tree(const std::filesystem::path& path) {
    return remove_tree_at(AT_FDCWD, path.c_str());
}

UniqueHandle unnamed_temp_file() {
    const std::optional<std::string> tmpdir = environment_variable("TMPDIR");
    const std::string dir = tmpdir && !tmpdir->empty() ? *tmpdir : "/tmp";
    UniqueHandle fd(open_unnamed_temp_file(dir.c_str()));
    if (!fd.is_open()) throw_system("create a temporary file in " + dir, errno);
    return fd;
}

int open_below_stepwise(int dir_fd, std::string_view relative, int flags) {
    UniqueHandle walked;
    int at = dir_fd;
    for (;;) {
        const std::size_t slash = relative.find('/');
        const std::string part(relative.substr(0, slash));
        if (slash == std::string_view::npos) return ::openat(at, part.c_str(), flags | O_NOFOLLOW);
        walked = UniqueHandle(
            ::openat(at, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!walked.is_open()) return -1;
        at = walked.get();
        relative.remove_prefix(slash + 1);
    }
}

int open_unlinked_temp_file(const char* dir) {
    std::string name = std::string(dir) + "/vorl-body-XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return -1;
    ::unlink(name.c_str());
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
}

}  // namespace vorl
