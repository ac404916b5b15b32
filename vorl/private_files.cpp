#include "vorl/private_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "vorl/process_stamp.h"
#include "vorl/tool_error.h"

namespace vorl {

namespace {

[[noreturn]] void throw_system(const std::string& action, int code) {
    throw ToolError{ExitCode::failure, system_error_text(action, code)};
}

constexpr std::size_t chunk_bytes = 64 * 1024;

using DirStream = std::unique_ptr<DIR, int (*)(DIR*)>;

/// The entries of the folder open as `fd` (which the stream takes over), "." and ".." left out.
bool list_entries(int fd, std::vector<std::string>& names) {
    DirStream stream(::fdopendir(fd), ::closedir);
    if (!stream) {
        ::close(fd);
        return false;
    }
    errno = 0;
    while (const dirent* entry = ::readdir(stream.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
        errno = 0;
    }
    return errno == 0;
}

int remove_tree_at(int dir_fd, const char* name) {
    if (::unlinkat(dir_fd, name, 0) == 0 || errno == ENOENT) return 0;
    if (errno != EISDIR && errno != EPERM) return errno;
    const UniqueFd sub(::openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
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

}  // namespace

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
    throw_system("create folder " + dir.string(), error);
}

void make_private_dir(const std::filesystem::path& dir) {
    if (::mkdir(dir.c_str(), 0700) == 0) return;
    const int error = errno;
    struct stat info {};
    if (error == EEXIST && ::lstat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return;
    throw_system("create folder " + dir.string(), error);
}

void write_new_private_file(const std::filesystem::path& path, std::string_view content) {
    const UniqueFd fd(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.is_open()) throw_system("create " + path.string(), errno);
    if (!write_fully(fd.get(), content)) {
        const int error = errno;
        ::unlink(path.c_str());
        throw_system("write " + path.string(), error);
    }
}

void write_private_file_atomically(const std::filesystem::path& target, std::string_view content) {
    std::filesystem::path temp = target;
    temp.replace_filename(".tmp-" + unique_name_part() + "-" + target.filename().string());
    write_new_private_file(temp, content);
    // rename replaces the directory entry itself: a link planted at `target` is not followed.
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        throw_system("rename " + temp.string() + " to " + target.string(), error);
    }
}

UniqueFd open_regular_file(const std::filesystem::path& path, std::string& problem) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below anyway.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.is_open()) {
        const int error = errno;
        problem = error == ENOENT ? "" : system_error_text("open " + path.string(), error);
        errno = error;
        return fd;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        problem = system_error_text("inspect " + path.string(), errno);
        return UniqueFd();
    }
    if (!S_ISREG(info.st_mode)) {
        problem = "cannot read " + path.string() + ": not a regular file";
        return UniqueFd();
    }
    return fd;
}

bool read_small_file(const std::filesystem::path& path, std::uint64_t max_bytes, std::string& out,
                     std::string& problem) {
    const UniqueFd fd = open_regular_file(path, problem);
    if (!fd.is_open()) return false;
    out.clear();
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n > 0) {
            // Checked while reading, not from the size up front: the file may be growing.
            if (out.size() + static_cast<std::size_t>(n) > max_bytes) {
                problem = "cannot read " + path.string() + ": larger than " +
                          std::to_string(max_bytes) + " bytes";
                return false;
            }
            out.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            return true;
        } else if (errno != EINTR) {
            problem = system_error_text("read " + path.string(), errno);
            return false;
        }
    }
}

std::vector<std::string> sorted_entry_names(const std::filesystem::path& dir,
                                            bool (*keep)(std::string_view name)) {
    std::vector<std::string> names;
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return names;
        throw_system("read folder " + dir.string(), errno);
    }
    if (!list_entries(fd, names)) throw_system("read folder " + dir.string(), errno);
    std::erase_if(names, [keep](const std::string& name) { return !keep(name); });
    std::sort(names.begin(), names.end());
    return names;
}

int remove_tree(const std::filesystem::path& path) {
    return remove_tree_at(AT_FDCWD, path.c_str());
}

CopyResult copy_to_end(int fd, std::uint64_t offset, int out_fd) {
    CopyResult result;
    std::unique_ptr<char[]> buffer(new char[chunk_bytes]);
    for (;;) {
        const ssize_t n = ::pread(fd, buffer.get(), chunk_bytes, static_cast<off_t>(offset));
        if (n == 0) return result;
        if (n < 0) {
            if (errno == EINTR) continue;
            result.ok = false;
            return result;
        }
        const std::string_view chunk(buffer.get(), static_cast<std::size_t>(n));
        if (!write_fully(out_fd, chunk)) {
            result.ok = false;
            result.write_failed = true;
            return result;
        }
        offset += chunk.size();
        result.bytes += chunk.size();
        result.last = chunk.back();
    }
}

}  // namespace vorl
