#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "process/exit_status.h"
#include "process/file_descriptor.h"
#include "process/subprocess.h"
#include "suite/fixture/sandbox_home.h"
#include "suite/fixture/tool_command.h"
#include "suite/fixture/tool_output.h"

namespace vorl_test {

/// Generous bound for things that do happen; only reached when the tool is broken.
inline constexpr std::chrono::seconds at_most{10};

/// A private sandbox home for one test, and runs of the reference tool inside it. Every run
/// sets VORL_SESSION_ID explicitly (or removes it), so the test's own environment never leaks in.
class ToolHome {
  public:
    /// A fresh sandbox home, removed with everything in it when released.
    ToolHome();

    /// The sandbox home (HOME and USERPROFILE).
    const std::filesystem::path& home() const { return sandbox_.path().fs(); }
    /// The data home the tool is pointed at (QEL_HOME).
    std::filesystem::path data_home() const { return home() / ".qel"; }
    /// The folder the tool keeps perch `id` in.
    std::filesystem::path perch_dir(const std::string& id) const {
        return data_home() / "vorlery" / id;
    }

    /// Runs the tool to completion; `session` nullopt removes VORL_SESSION_ID.
    fixture::ToolOutput run(std::vector<std::string> args, std::string input = {},
                            std::optional<std::string> session = std::nullopt) const;

    /// As run, but as the unprivileged user 65534 (uid and gid), for whom file modes count; it
    /// runs a copy of the tool that it can reach wherever the build tree lies.
    fixture::ToolOutput run_as_nobody(std::vector<std::string> args) const;

    /// As run, with the tool started through `wrapper` (a program and the arguments that come
    /// before the tool's path), such as a shell that sets a limit and then runs the tool.
    fixture::ToolOutput run_wrapped(std::vector<std::string> wrapper, std::vector<std::string> args,
                                    std::string input = {}) const;

    /// The environment changes every run of this home gets.
    process::EnvChanges environment(const std::optional<std::string>& session) const;

    /// Names of the files in the perch's inbox, sorted.
    std::vector<std::string> inbox_files(const std::string& id) const;

    /// Writes a perch folder by hand with the given info.json content.
    void seed_perch(const std::string& id, const std::string& info_json) const;

    /// Sets `name` to `value` for every later run of this home.
    void set_env(std::string name, std::string value);

  private:
    fixture::ToolOutput run_program(fixture::ToolCommand command, std::vector<std::string> args,
                                    std::string input,
                                    const std::optional<std::string>& session) const;

    fixture::SandboxHome sandbox_;
    process::EnvChanges extra_env_;
};

/// True when `part` occurs in `text`.
inline bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

/// The record text the tool writes, for seeding.
std::string record_json(const std::string& id, long pid, const std::string& session,
                        const std::string& state);

/// A tool run in the background (standard input closed), its output collected by two reader
/// threads. Also bounds a run that must end by itself: finish() kills it after a limit.
class BackgroundRun {
  public:
    BackgroundRun(const ToolHome& home, std::vector<std::string> args,
                  const std::optional<std::string>& session = std::nullopt);
    BackgroundRun(const BackgroundRun&) = delete;
    BackgroundRun& operator=(const BackgroundRun&) = delete;
    /// Kills a poller that is still running, so no test leaves one behind.
    ~BackgroundRun();

    /// True once standard error holds `text`; false if the poller ended or `limit` passed first.
    bool wait_for_stderr(const std::string& text, std::chrono::milliseconds limit);
    /// True when the poller has not ended yet.
    bool running();
    /// Waits for the poller to end (killing it after `limit`) and returns all it wrote.
    fixture::ToolOutput finish(std::chrono::milliseconds limit = std::chrono::seconds(20));
    /// What standard output holds so far.
    std::string stdout_so_far();
    /// The poller's process id.
    pid_t pid() const { return process_->pid(); }

  private:
    /// Appends everything read from `fd` to `into` under the lock, until end of stream.
    void copy_stream(const process::FileDescriptor& fd, std::string& into);

    std::optional<process::Subprocess> process_;
    std::optional<process::ExitStatus> status_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::string stdout_;
    std::string stderr_;
    bool stderr_closed_ = false;
    std::jthread stdout_reader_;
    std::jthread stderr_reader_;
};

}  // namespace vorl_test
