// Starting a child on POSIX: posix_spawn in a process group of its own.

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "process/child_registry.h"
#include "process/core/stopping.h"
#include "process/subprocess.h"
#include "text/child_text.h"

extern char** environ;

namespace process {
namespace {

/// Owns one posix_spawn helper object (file actions or attributes) between its init and destroy.
template <class T, int (*Init)(T*), int (*Destroy)(T*)>
class SpawnObject {
  public:
    SpawnObject() { ok_ = Init(&object_) == 0; }
    SpawnObject(const SpawnObject&) = delete;
    SpawnObject& operator=(const SpawnObject&) = delete;
    ~SpawnObject() {
        if (ok_) Destroy(&object_);
    }
    bool ok() const { return ok_; }
    T* get() { return &object_; }

  private:
    T object_{};
    bool ok_ = false;
};

using FileActions = SpawnObject<posix_spawn_file_actions_t, posix_spawn_file_actions_init,
                                posix_spawn_file_actions_destroy>;
using SpawnAttributes =
    SpawnObject<posix_spawnattr_t, posix_spawnattr_init, posix_spawnattr_destroy>;

/// The child's own process group lets it be ended with everything it started; the emptied mask
/// and default dispositions keep this process's signal handling out of the child.
int configure(SpawnAttributes& attributes) {
    posix_spawnattr_t* attr = attributes.get();
    sigset_t empty;
    sigemptyset(&empty);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGINT, SIGTERM, SIGPIPE, SIGQUIT, SIGCHLD}) sigaddset(&defaults, signal);
    const short flags = POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (int rc = posix_spawnattr_setflags(attr, flags); rc != 0) return rc;
    if (int rc = posix_spawnattr_setpgroup(attr, 0); rc != 0) return rc;
    if (int rc = posix_spawnattr_setsigmask(attr, &empty); rc != 0) return rc;
    return posix_spawnattr_setsigdefault(attr, &defaults);
}

std::string_view name_of(std::string_view entry) {
    return entry.substr(0, entry.find('='));
}

/// This process's environment with `changes` applied in order; its own is never touched.
std::vector<std::string> child_environment(const EnvChanges& changes) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) entries.emplace_back(*entry);
    for (const auto& [name, value] : changes) {
        std::erase_if(entries, [&](const std::string& e) { return name_of(e) == name; });
        if (value) entries.push_back(name + "=" + *value);
    }
    return entries;
}

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

IoError stopping_error(const std::string& program) {
    return os_error("start " + program + " while the run is stopping", ECANCELED);
}

}  // namespace

Result<Subprocess> Subprocess::spawn(const SpawnPlan& plan) {
    // A run that is stopping starts nothing new: asked here to spare the preparation, and
    // for good when the start is announced to the registry.
    if (stopping()) return stopping_error(plan.program);
    if (const auto problem =
            text::posix_command_problem(plan.program, plan.args, plan.env_changes)) {
        return IoError{"cannot start " + plan.program + ": " + *problem};
    }
    Subprocess child;
    FileActions actions;
    SpawnAttributes attributes;
    const std::string preparing = "prepare spawn of " + plan.program;
    if (!actions.ok() || !attributes.ok()) return os_error(preparing, ENOMEM);
    if (int rc = configure(attributes); rc != 0) return os_error(preparing, rc);

    // The child's ends stay in this scope and close when it ends; only the parent's ends move
    // into the Subprocess. All of them are close-on-exec, and dup2 clears that on the copy.
    FileDescriptor child_stdin;
    if (plan.pipe_stdin) {
        auto ends = FileDescriptor::pipe();
        if (!ends.ok()) return ends.error();
        child_stdin = std::move(ends.value().first);
        child.stdin_ = std::move(ends.value().second);
        if (int rc =
                posix_spawn_file_actions_adddup2(actions.get(), child_stdin.get(), STDIN_FILENO);
            rc != 0) {
            return os_error(preparing, rc);
        }
    } else if (int rc = posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null",
                                                         O_RDONLY, 0);
               rc != 0) {
        return os_error(preparing, rc);
    }
    auto out = FileDescriptor::pipe();
    if (!out.ok()) return out.error();
    auto err = FileDescriptor::pipe();
    if (!err.ok()) return err.error();
    const FileDescriptor child_stdout = std::move(out.value().second);
    const FileDescriptor child_stderr = std::move(err.value().second);
    child.stdout_ = std::move(out.value().first);
    child.stderr_ = std::move(err.value().first);
    for (const auto& [from, to] : {std::pair{child_stdout.get(), STDOUT_FILENO},
                                   std::pair{child_stderr.get(), STDERR_FILENO}}) {
        if (int rc = posix_spawn_file_actions_adddup2(actions.get(), from, to); rc != 0) {
            return os_error(preparing, rc);
        }
    }

    std::vector<std::string> argv_texts{plan.program};
    argv_texts.insert(argv_texts.end(), plan.args.begin(), plan.args.end());
    std::vector<std::string> env_texts = child_environment(plan.env_changes);
    const std::vector<char*> argv = pointers_to(argv_texts);
    const std::vector<char*> envp = pointers_to(env_texts);

    if (!announce_child_start()) return stopping_error(plan.program);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, plan.program.c_str(), actions.get(), attributes.get(),
                               argv.data(), envp.data());
    if (rc == 0) register_child(pid);
    end_child_start();
    if (rc != 0) return os_error("start " + plan.program, rc);
    child.pid_ = pid;
    return child;
}

}  // namespace process
