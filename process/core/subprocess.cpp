// What a Subprocess does once started, the same on every system: its waits and kills go
// through the child registry. Starting one is the platform family's own
// (<family>/subprocess_spawn.cpp).

#include "process/subprocess.h"

#include "process/child_registry.h"
#include "process/core/child_calls.h"

namespace process {

Subprocess::Subprocess(Subprocess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      reaped_(other.reaped_),
      status_(other.status_),
      stdin_(std::move(other.stdin_)),
      stdout_(std::move(other.stdout_)),
      stderr_(std::move(other.stderr_)) {}

Subprocess& Subprocess::operator=(Subprocess&& other) noexcept {
    if (this != &other) {
        pid_ = std::exchange(other.pid_, -1);
        reaped_ = other.reaped_;
        status_ = other.status_;
        stdin_ = std::move(other.stdin_);
        stdout_ = std::move(other.stdout_);
        stderr_ = std::move(other.stderr_);
    }
    return *this;
}

Subprocess::~Subprocess() = default;

Result<ExitStatus> Subprocess::wait() {
    for (;;) {
        if (reaped_) return status_;
        const Result<std::optional<ExitStatus>> probe = wait_child_once(true);
        if (!probe.ok()) return probe.error();
    }
}

Result<std::optional<ExitStatus>> Subprocess::try_wait() {
    if (reaped_) return std::optional<ExitStatus>(status_);
    return wait_child_once(false);
}

Result<std::optional<ExitStatus>> Subprocess::wait_child_once(bool block) {
    if (pid_ < 0) return os_error("wait for child process", no_such_child_error());
    const process::ChildWait found = process::wait_child(pid_, block);
    switch (found.state) {
        case process::ChildWait::State::running:
            return std::optional<ExitStatus>();
        case process::ChildWait::State::ended:
            reaped_ = true;
            status_ = ExitStatus::from_wait_status(found.wait_status);
            return std::optional<ExitStatus>(status_);
        case process::ChildWait::State::error:
            return os_error("wait for child process " + std::to_string(pid_), found.error);
    }
    return os_error("wait for child process " + std::to_string(pid_), no_such_child_error());
}

Result<bool> Subprocess::has_ended() {
    if (reaped_) return true;
    if (pid_ < 0) return os_error("wait for child process", no_such_child_error());
    // Reaps nothing: the pid, and so the process group, stays ours.
    const int ended = peek_child(pid_, false);
    if (ended < 0) return os_error("wait for child process " + std::to_string(pid_), -ended);
    return ended == 1;
}

Result<Done> Subprocess::kill() {
    // Once reaped, the pid may belong to another process: nothing is sent then. The registry
    // also refuses pids it no longer holds.
    if (pid_ >= 0 && !reaped_) process::kill_child(pid_);
    return Done{};
}

}  // namespace process
