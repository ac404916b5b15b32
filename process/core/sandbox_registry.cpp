#include "process/sandbox_registry.h"

#include <mutex>
#include <set>

#include "process/core/private_folder.h"
#include "process/core/stopping.h"
#include "process/result.h"
#include "process/tree_removal.h"
#include "process/watchdog.h"

namespace process {
namespace {

struct Sandboxes {
    std::mutex lock;  // also held while a sandbox is made, so the sweep cannot miss it
    std::set<std::string> paths;
};

Sandboxes& sandboxes() {
    static Sandboxes s;
    return s;
}

void track_locked(Sandboxes& s, const std::string& path) {
    if (s.paths.insert(path).second) watch_sandbox(path);
}

}  // namespace

int create_tracked_sandbox(const std::string& path) noexcept {
    Sandboxes& s = sandboxes();
    std::lock_guard guard(s.lock);
    if (stopping()) return error_code(CommonError::cancelled);
    // A name in use is refused before the watchdog hears of it, so it never learns a stranger's
    // folder; then it hears of the home before the home exists, so a run killed in between
    // leaves no home the watchdog does not know of.
    if (something_at(path)) return error_code(CommonError::exists);
    watch_sandbox(path);
    if (const int error = make_private_folder(path); error != 0) {
        unwatch_sandbox(path);
        return error;
    }
    try {
        s.paths.insert(path);
    } catch (...) {
        remove_empty_folder(path);
        unwatch_sandbox(path);
        return error_code(CommonError::no_memory);
    }
    return 0;
}

void track_sandbox(const std::string& path) {
    Sandboxes& s = sandboxes();
    std::lock_guard guard(s.lock);
    track_locked(s, path);
}

void untrack_sandbox(const std::string& path) {
    Sandboxes& s = sandboxes();
    std::lock_guard guard(s.lock);
    if (s.paths.erase(path) != 0) unwatch_sandbox(path);
}

std::vector<std::string> remove_tracked_sandboxes() noexcept {
    std::vector<std::string> failures;
    Sandboxes& s = sandboxes();
    std::lock_guard guard(s.lock);
    for (const std::string& path : s.paths) {
        if (const int error = remove_tree(path); error != 0) {
            try {
                failures.push_back(os_error("remove sandbox home " + path, error).description);
            } catch (...) {
                // Out of memory: the exit status still tells that something was left.
            }
        }
    }
    return failures;
}

}  // namespace process
