#include "process/core/home_sweep.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace process {
namespace {

constexpr int kRounds = 100;

// Straight system calls: this glibc's <sys/pidfd.h> declares its wrappers without C linkage.
int open_pidfd(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

int kill_by_pidfd(int pidfd) {
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0));
}
constexpr auto kPauseBetweenRounds = std::chrono::milliseconds(10);

/// The whole environment block a process started with; empty when it cannot be read (another
/// user's process, a zombie, one that has just ended).
std::string environment_of(const std::string& pid) {
    std::string block;
    const int fd = ::open(("/proc/" + pid + "/environ").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return block;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
        if (got > 0) block.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return block;
}

bool lives_at(const std::string& environment, const std::set<std::string>& homes) {
    std::size_t start = 0;
    while (start < environment.size()) {
        std::size_t end = environment.find('\0', start);
        if (end == std::string::npos) end = environment.size();
        const std::string_view entry(environment.data() + start, end - start);
        if (entry.starts_with("HOME=")) {
            const std::string_view home = entry.substr(5);
            for (const std::string& tracked : homes) {
                if (home == tracked || (home.starts_with(tracked) && home.size() > tracked.size() &&
                                        home[tracked.size()] == '/'))
                    return true;
            }
            return false;
        }
        start = end + 1;
    }
    return false;
}

/// One look over /proc; kills what it finds and says how many.
int kill_round(const std::set<std::string>& homes) {
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return 0;
    std::vector<std::string> pids;
    while (const dirent* entry = ::readdir(proc)) {
        if (entry->d_name[0] >= '1' && entry->d_name[0] <= '9') pids.emplace_back(entry->d_name);
    }
    ::closedir(proc);
    const std::string self = std::to_string(::getpid());
    int killed = 0;
    for (const std::string& pid : pids) {
        if (pid == self || !lives_at(environment_of(pid), homes)) continue;
        // The pidfd pins the process: read its environment again through the same pid once the
        // pidfd is held, so a pid reused in between is never signalled.
        const int pidfd = open_pidfd(static_cast<pid_t>(std::stoi(pid)));
        if (pidfd < 0) continue;
        if (lives_at(environment_of(pid), homes) && kill_by_pidfd(pidfd) == 0) ++killed;
        ::close(pidfd);
    }
    return killed;
}

}  // namespace

bool finds_processes_by_home() noexcept {
    return true;
}

int kill_processes_at_home(const std::set<std::string>& homes) noexcept {
    if (homes.empty()) return 0;
    try {
        int total = 0;
        for (int round = 0; round < kRounds; ++round) {
            const int killed = kill_round(homes);
            if (killed == 0) break;
            total += killed;
            // Give the killed a moment to go, so the next look does not find them again.
            std::this_thread::sleep_for(kPauseBetweenRounds);
        }
        return total;
    } catch (...) {
        return 0;
    }
}

}  // namespace process
