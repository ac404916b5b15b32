#include "process/sandbox_registry.h"

#include <filesystem>
#include <mutex>
#include <set>

namespace process {
namespace {

struct TempDirs {
    std::mutex lock;
    std::set<std::string> paths;
};

TempDirs& temp_dirs() {
    static TempDirs dirs;
    return dirs;
}

}  // namespace

void track_sandbox(const std::string& path) {
    TempDirs& dirs = temp_dirs();
    std::lock_guard guard(dirs.lock);
    dirs.paths.insert(path);
}

void untrack_sandbox(const std::string& path) {
    TempDirs& dirs = temp_dirs();
    std::lock_guard guard(dirs.lock);
    dirs.paths.erase(path);
}

void remove_tracked_sandboxes() noexcept {
    TempDirs& dirs = temp_dirs();
    std::lock_guard guard(dirs.lock);
    for (const std::string& path : dirs.paths) {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    dirs.paths.clear();
}

}  // namespace process
