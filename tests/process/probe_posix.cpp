#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <thread>

#include "process/executable_path.h"
#include "tests/process/probe.h"

extern char** environ;

namespace contract {

namespace fs = std::filesystem;

fs::path path_of(std::string_view utf8) {
    return fs::path(std::string(utf8));
}

std::string utf8_of(const fs::path& path) {
    return path.string();
}

void set_variable(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name.c_str());
    }
}

namespace {

/// Whether `id` has ended and waits for its parent to reap it, where the system tells (Linux's
/// /proc); an orphan's new parent may take its time.
bool is_zombie(process::ProcessId id) {
    std::ifstream stat("/proc/" + std::to_string(id) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const std::size_t name_end = line.rfind(')');
    return name_end != std::string::npos && line.compare(name_end, 4, ") Z ") == 0;
}

}  // namespace

bool process_gone(process::ProcessId id, std::chrono::milliseconds wait) {
    const auto give_up = std::chrono::steady_clock::now() + wait;
    for (;;) {
        // A child of this process that has ended is reaped here; anyone else's is gone when the
        // system no longer knows it (or, a zombie, no longer runs).
        int status = 0;
        if (::waitpid(id, &status, WNOHANG) == id) return true;
        if (::kill(id, 0) != 0 && errno == ESRCH) return true;
        if (is_zombie(id)) return true;
        if (std::chrono::steady_clock::now() >= give_up) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string beside_this_program(std::string_view stem) {
    return (fs::path(process::running_executable()).parent_path() / std::string(stem)).string();
}

bool under_wine() {
    return false;
}

ProgramRun run_program(const std::string& program, const std::vector<std::string>& args) {
    int ends[2];
    if (::pipe(ends) != 0) return {"", 0, std::string("pipe: ") + std::strerror(errno)};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 2);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    posix_spawn_file_actions_addclose(&actions, ends[1]);
    std::vector<std::string> argv_text{program};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(argv_text.size() + 1);
    for (std::string& arg : argv_text) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned =
        ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (spawned != 0) {
        ::close(ends[0]);
        return {"", 0, "posix_spawn " + program + ": " + std::strerror(spawned)};
    }
    ProgramRun run;
    char buffer[4096];
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        run.out.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(ends[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.exit_code = WIFEXITED(status) ? static_cast<unsigned long>(WEXITSTATUS(status))
                                      : 128UL + static_cast<unsigned long>(WTERMSIG(status));
    return run;
}

void make_writable(const fs::path& path) {
    ::chmod(path.c_str(), 0700);
}

void make_read_only(const fs::path& path) {
    ::chmod(path.c_str(), fs::is_directory(fs::symlink_status(path)) ? 0500 : 0400);
}

bool make_folder_link(const fs::path& link, const fs::path& target) {
    std::error_code failed;
    fs::create_directory_symlink(target, link, failed);
    return !failed;
}

bool make_file_link(const fs::path& link, const fs::path& target) {
    std::error_code failed;
    fs::create_symlink(target, link, failed);
    return !failed;
}

}  // namespace contract
