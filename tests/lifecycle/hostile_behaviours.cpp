/*
 * Holds a table of named acts, each of which leaves something awkward behind in the sandbox home
 * or among the running processes. An act that returns nullopt does its part first and lets the
 * reference tool run afterwards; one that returns a code has already run the reference itself. The
 * acts that leave processes fork: the parent goes on as the tool, while the child does its work
 * and exits without returning to the caller.
 */
#include "tests/lifecycle/hostile_behaviours.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/wrappers/tool_io.h"

namespace lifecycle {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using wrappers::Args;
using wrappers::starts_with;
using Code = std::optional<int>;

// An unset variable gives an empty path, since building a path from a null pointer is undefined.
fs::path env_path(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? fs::path() : fs::path(value);
}

/// Lets go of the suite's pipes, so the process left behind holds only the sandbox.
void detach_streams() {
    for (int fd = 0; fd <= 2; ++fd) close(fd);
}

/// Leaves a process that keeps writing into the home for a while, recreating it if removed.
void leave_racing_writer(const fs::path& home) {
    if (fork() != 0) return;
    detach_streams();
    const auto end = std::chrono::steady_clock::now() + 2s;
    for (int n = 0; std::chrono::steady_clock::now() < end; ++n) {
        std::error_code ignored;
        // The modulo keeps the writer to 50 folders, rewritten in turn: n = 53 goes to "3" again.
        const fs::path folder = home / "racing" / std::to_string(n % 50);
        fs::create_directories(folder, ignored);
        std::ofstream(folder / "data") << n;
        // Fast enough to race any removal, slow enough not to starve the machine.
        std::this_thread::sleep_for(1ms);
    }
    // _exit skips the exit handlers and stdio buffers inherited from the parent, which would
    // otherwise run or be flushed twice.
    _exit(0);
}

/// Leaves a sleeper; in a session of its own it keeps the tool's output pipes open.
void leave_daemon(bool own_session) {
    if (fork() != 0) return;
    if (own_session) {
        // setsid fails for a process group leader, which a freshly forked child is not. The second
        // fork leaves a sleeper that is not the session leader, and its parent exits at once.
        setsid();
        if (fork() != 0) _exit(0);
    } else {
        detach_streams();
    }
    std::this_thread::sleep_for(60s);
    _exit(0);
}

const HostileBehaviour kBehaviours[] = {
    {"locked_folder", "leaves a folder its owner may neither list nor enter, with contents",
     [](const Args&) -> Code {
         const fs::path home = env_path("HOME");
         std::error_code ignored;
         fs::create_directories(home / "locked" / "inner", ignored);
         std::ofstream(home / "locked" / "inner" / "data") << "x";
         // The inner folder must be locked first: once the outer one has mode 0, an unprivileged
         // owner can no longer reach the inner path.
         chmod((home / "locked" / "inner").c_str(), 0);
         chmod((home / "locked").c_str(), 0);
         return std::nullopt;
     }},
    {"locked_home", "works as usual, but leaves the whole home locked behind it",
     [](const Args& a) -> Code {
         const fs::path home = env_path("HOME");
         // An earlier invocation in the same home left it at mode 0, so access is restored before
         // the reference needs it.
         chmod(home.c_str(), 0700);
         // Returning nullopt would give up control before the home could be locked again, so the
         // reference runs beside this process and its exit code is passed on.
         const int code = wrappers::run_reference_beside(a, [] {});
         chmod(home.c_str(), 0);
         return code;
     }},
    {"racing_writer", "leaves a process that keeps writing into the home for 2 s",
     [](const Args&) -> Code {
         leave_racing_writer(env_path("HOME"));
         return std::nullopt;
     }},
    {"late_poller", "poll starts long after the test gave up on it and released its home",
     [](const Args& a) -> Code {
         // The sleep comes before the handover, so the reference starts its poll 1.5 s late; other
         // commands are not delayed.
         if (starts_with(a, {"poll"})) std::this_thread::sleep_for(1500ms);
         return std::nullopt;
     }},
    {"daemon_own_session", "list leaves a daemon in a session of its own that holds its output",
     [](const Args& a) -> Code {
         if (starts_with(a, {"list"})) leave_daemon(true);
         return std::nullopt;
     }},
    {"daemon_same_group", "every command leaves a sleeper in its group that holds no stream",
     [](const Args&) -> Code {
         leave_daemon(false);
         return std::nullopt;
     }},
    {"outside_link", "links from the home to a folder and a file outside every sandbox",
     [](const Args&) -> Code {
         const fs::path home = env_path("HOME");
         const fs::path outside = env_path("VORL_HOSTILE_OUTSIDE");
         // Link errors are dropped because a later invocation in the same home finds the links
         // already there.
         std::error_code ignored;
         fs::create_directory_symlink(outside, home / "outside", ignored);
         fs::create_symlink(outside / "kept.txt", home / "kept.txt", ignored);
         fs::create_directory_symlink(outside, home / ".claude" / "outside", ignored);
         return std::nullopt;
     }},
};

}  // namespace

std::span<const HostileBehaviour> all_hostile_behaviours() {
    return kBehaviours;
}

}  // namespace lifecycle
