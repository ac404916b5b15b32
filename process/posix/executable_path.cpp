#include "process/executable_path.h"

#include <unistd.h>

#include <filesystem>
#include <string_view>

#include "process/current_directory.h"
#include "process/environment.h"

namespace process {
namespace {

std::string& invoked_path() {
    static std::string path;
    return path;
}

/// Where a shell finds `name`, a word without a slash: the first executable file of that name
/// in a folder of PATH (an empty entry is the current folder).
std::string search_path(const std::string& name, const std::string& cwd) {
    const std::string path = environment_variable("PATH").value_or("");
    std::string_view rest = path;
    for (;;) {
        const std::size_t colon = rest.find(':');
        std::filesystem::path folder(rest.substr(0, colon));
        if (folder.empty()) folder = cwd;
        const std::filesystem::path candidate = (std::filesystem::path(cwd) / folder / name);
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate.lexically_normal().string();
        if (colon == std::string_view::npos) return "";
        rest.remove_prefix(colon + 1);
    }
}

}  // namespace

void note_invoked_name(const char* argv0) noexcept {
    try {
        const std::string name = argv0 == nullptr ? "" : argv0;
        const std::string cwd = current_directory();
        if (name.empty() || cwd.empty()) return;
        invoked_path() = name.find('/') == std::string::npos
                             ? search_path(name, cwd)
                             : (std::filesystem::path(cwd) / name).lexically_normal().string();
    } catch (...) {
        invoked_path().clear();
    }
}

std::string running_executable() {
    return invoked_path();
}

}  // namespace process
