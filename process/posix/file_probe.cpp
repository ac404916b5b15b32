#include "process/file_probe.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace process {

std::optional<std::string> why_not_executable(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::system_category().message(errno);
    if (S_ISDIR(info.st_mode)) return std::string("is a directory");
    if (::access(path.c_str(), X_OK) != 0) return std::system_category().message(errno);
    return std::nullopt;
}

bool is_file(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool windows_program_names() noexcept {
    return false;
}

}  // namespace process
