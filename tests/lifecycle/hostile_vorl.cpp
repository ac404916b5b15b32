// A vorl that does what the reference does, and one hostile thing to the machine besides:
// VORL_HOSTILE names it (see the table in hostile_table_test.cpp); the suite passes the
// variable through to the tool untouched, so one build of the suite meets every behaviour.
// Without the variable it is the reference tool.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

[[noreturn]] void run_reference(char** argv) {
    execv(REFERENCE_VORL, argv);
    const std::string message = std::string("hostile vorl: cannot run ") + REFERENCE_VORL + "\n";
    (void)!write(2, message.data(), message.size());
    _exit(71);
}

/// Lets go of the suite's pipes, so the process left behind holds only the sandbox.
void detach_streams() {
    for (int fd = 0; fd <= 2; ++fd) close(fd);
}

/// Runs the reference as a child and returns its exit code as this process's own.
int reference_as_child(char** argv) {
    const pid_t child = fork();
    if (child == 0) run_reference(argv);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

/// Leaves a process that keeps writing into the home for a while, recreating it if removed.
void leave_racing_writer(const fs::path& home) {
    if (fork() != 0) return;
    detach_streams();
    const auto end = std::chrono::steady_clock::now() + 2s;
    for (int n = 0; std::chrono::steady_clock::now() < end; ++n) {
        std::error_code ignored;
        const fs::path folder = home / "racing" / std::to_string(n % 50);
        fs::create_directories(folder, ignored);
        std::ofstream(folder / "data") << n;
        // Fast enough to race any removal, slow enough not to starve the machine.
        std::this_thread::sleep_for(1ms);
    }
    _exit(0);
}

/// Leaves a sleeper; in a session of its own it keeps the tool's output pipes open.
void leave_daemon(bool own_session) {
    if (fork() != 0) return;
    if (own_session) {
        setsid();
        if (fork() != 0) _exit(0);
    } else {
        detach_streams();
    }
    std::this_thread::sleep_for(60s);
    _exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string behaviour = env("VORL_HOSTILE");
    const fs::path home = env("HOME");
    const std::string command = argc > 1 ? argv[1] : "";
    std::error_code ignored;
    if (behaviour == "locked_folder") {
        // A folder its owner may neither list nor enter, with contents.
        fs::create_directories(home / "locked" / "inner", ignored);
        std::ofstream(home / "locked" / "inner" / "data") << "x";
        chmod((home / "locked" / "inner").c_str(), 0);
        chmod((home / "locked").c_str(), 0);
    } else if (behaviour == "locked_home") {
        // Works as usual, but leaves the whole home locked behind it.
        chmod(home.c_str(), 0700);
        const int code = reference_as_child(argv);
        chmod(home.c_str(), 0);
        return code;
    } else if (behaviour == "racing_writer") {
        leave_racing_writer(home);
    } else if (behaviour == "late_poller" && command == "poll") {
        // Starts long after the test gave up on it and released its home.
        std::this_thread::sleep_for(1500ms);
    } else if (behaviour == "daemon_own_session" && command == "list") {
        leave_daemon(true);
    } else if (behaviour == "daemon_same_group") {
        leave_daemon(false);
    } else if (behaviour == "outside_link") {
        const fs::path outside = env("VORL_HOSTILE_OUTSIDE");
        fs::create_directory_symlink(outside, home / "outside", ignored);
        fs::create_symlink(outside / "kept.txt", home / "kept.txt", ignored);
        fs::create_directory_symlink(outside, home / ".claude" / "outside", ignored);
    }
    run_reference(argv);
}
