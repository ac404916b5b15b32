#include "process/executable_path.h"

#include <filesystem>
#include <system_error>

namespace process {

void note_invoked_name(const char*) noexcept {
    // The system tells the path itself.
}

std::string running_executable() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.string();
}

}  // namespace process
