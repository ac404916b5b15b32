#include "process/tree_removal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace process {
namespace {

constexpr int kPasses = 5;

/// Opens the folder `name` in `parent` for listing, without following a link. A folder the
/// owner has locked (no read or search right) is unlocked first: fchmodat with
/// AT_SYMLINK_NOFOLLOW changes the entry itself and refuses a link, so nothing outside is
/// changed even if the entry is swapped meanwhile.
int open_folder(int parent, const char* name) {
    const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::openat(parent, name, flags);
    if (fd < 0 && errno == EACCES) {
        if (::fchmodat(parent, name, S_IRWXU, AT_SYMLINK_NOFOLLOW) != 0) return -1;
        fd = ::openat(parent, name, flags);
    }
    return fd;
}

int remove_entry(int parent, const char* name);

/// Empties the open folder `fd`, which it closes; 0 or the first errno.
int empty_folder(int fd) {
    struct stat info {};
    // Write and search rights are what unlinking its entries needs.
    if (::fstat(fd, &info) == 0 && (info.st_mode & S_IRWXU) != S_IRWXU) {
        ::fchmod(fd, info.st_mode | S_IRWXU);
    }
    DIR* listing = ::fdopendir(fd);
    if (listing == nullptr) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    // Read the names first: removing while reading may skip entries.
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    int error = errno;
    for (const std::string& name : names) {
        const int failed = remove_entry(::dirfd(listing), name.c_str());
        if (error == 0) error = failed;
    }
    ::closedir(listing);
    return error;
}

/// Removes one entry of `parent`: a file or link by unlinking it, a folder with its contents.
int remove_entry(int parent, const char* name) {
    // unlinkat never follows a link; a folder answers EISDIR (EPERM on some systems).
    if (::unlinkat(parent, name, 0) == 0 || errno == ENOENT) return 0;
    if (errno != EISDIR && errno != EPERM) return errno;
    int error = 0;
    for (int pass = 0; pass < kPasses; ++pass) {
        const int fd = open_folder(parent, name);
        if (fd < 0) {
            if (errno == ENOENT) return 0;
            // Swapped for a file or link since the unlink above: unlink that instead.
            if (errno == ELOOP || errno == ENOTDIR) {
                return ::unlinkat(parent, name, 0) == 0 || errno == ENOENT ? 0 : errno;
            }
            return errno;
        }
        // What stopped the emptying says more than the "not empty" that follows from it.
        const int emptying = empty_folder(fd);
        if (::unlinkat(parent, name, AT_REMOVEDIR) == 0 || errno == ENOENT) return 0;
        error = errno;
        if (emptying != 0) error = emptying;
        // Only a folder refilled meanwhile is worth emptying again.
        if (error != ENOTEMPTY && error != EEXIST) return error;
    }
    return error;
}

}  // namespace

int remove_tree(const std::string& path) noexcept {
    try {
        const std::size_t slash = path.find_last_of('/');
        const std::string parent_path =
            slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        if (name.empty() || name == "." || name == "..") return EINVAL;
        // The parent is where the caller asked the tree to be: links up to it are the caller's.
        const int parent = ::open(parent_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (parent < 0) return errno == ENOENT ? 0 : errno;
        const int error = remove_entry(parent, name.c_str());
        ::close(parent);
        return error;
    } catch (...) {
        return ENOMEM;
    }
}

}  // namespace process
