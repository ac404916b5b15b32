#include "vorl/private_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <system_error>

#include "vorl/tool_error.h"
#include "vorl/unique_fd.h"

namespace vorl {

namespace {

[[noreturn]] void throw_system(const std::string& action, int code) {
    throw ToolError{ExitCode::failure, system_error_text(action, code)};
}

UniqueFd open_private(const std::filesystem::path& path, int flags) {
    return UniqueFd(::open(path.c_str(), flags | O_CLOEXEC, 0600));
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

void write_private_file_atomically(const std::filesystem::path& target, std::string_view content) {
    std::filesystem::path temp = target;
    temp.replace_filename("." + target.filename().string() + "." + process_unique_suffix());
    {
        const UniqueFd fd = open_private(temp, O_WRONLY | O_CREAT | O_EXCL);
        if (!fd.is_open()) throw_system("create " + temp.string(), errno);
        if (!write_fully(fd.get(), content)) {
            const int error = errno;
            ::unlink(temp.c_str());
            throw_system("write " + temp.string(), error);
        }
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        throw_system("rename " + temp.string() + " to " + target.string(), error);
    }
}

void touch_private_file(const std::filesystem::path& path) {
    const UniqueFd fd = open_private(path, O_WRONLY | O_CREAT);
    if (!fd.is_open()) throw_system("create " + path.string(), errno);
}

bool read_whole_file(const std::filesystem::path& path, std::string& out) {
    const UniqueFd fd = open_private(path, O_RDONLY);
    return fd.is_open() && read_to_end(fd.get(), out);
}

std::vector<std::string> sorted_entry_names(const std::filesystem::path& dir,
                                            bool (*keep)(std::string_view name)) {
    std::vector<std::string> names;
    const std::unique_ptr<DIR, int (*)(DIR*)> stream(::opendir(dir.c_str()), ::closedir);
    if (!stream) return names;
    while (const dirent* entry = ::readdir(stream.get())) {
        if (keep(entry->d_name)) names.emplace_back(entry->d_name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string process_unique_suffix() {
    static unsigned long counter = 0;
    return std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

}  // namespace vorl
