#include "process/core/private_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace process {

bool something_at(const std::string& path) noexcept {
    struct stat existing {};
    return ::lstat(path.c_str(), &existing) == 0;
}

int make_private_folder(const std::string& path) noexcept {
    return ::mkdir(path.c_str(), 0700) == 0 ? 0 : errno;
}

int remove_empty_folder(const std::string& path) noexcept {
    return ::rmdir(path.c_str()) == 0 ? 0 : errno;
}

}  // namespace process
