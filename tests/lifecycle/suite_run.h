#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "process/subprocess.h"
#include "tests/support/temp_folder.h"

namespace lifecycle {

/// A private folder for one run of the suite: `tmp` (the run's TMPDIR, where its sandboxes go)
/// and `outside` (a folder with a few files that the run must never touch), all owned by
/// `owner`, so that a suite run as that user could remove them if it followed a link. Removed
/// with everything in it on release.
class RunFolder {
  public:
    explicit RunFolder(uid_t owner = 0);

    std::filesystem::path tmp() const { return folder_.path() / "tmp"; }
    std::filesystem::path outside() const { return folder_.path() / "outside"; }

  private:
    support::TempFolder folder_{"vorl-lifecycle-"};
};

/// The uid and gid a suite run drops to when a case needs the rules of modes to hold.
inline constexpr uid_t kUnprivileged = 65534;

/// Starts the suite `suite` with `folder`'s tmp as TMPDIR and TEST_TMPDIR, `outside` as
/// VORL_HOSTILE_OUTSIDE, plus `extra`; as the unprivileged user when `unprivileged` is set.
process::Subprocess start_suite(const std::string& suite, const RunFolder& folder,
                                const process::EnvChanges& extra, bool unprivileged,
                                const std::vector<std::string>& args = {});

/// Every live process of a run: each one has the run's private TMPDIR in its environment.
std::vector<pid_t> processes_of_run(const RunFolder& folder);

/// The names of the entries directly in `dir` (empty when it is missing).
std::vector<std::string> entries_in(const std::filesystem::path& dir);

/// Every entry under `dir`, one line each: relative path, type, mode, and the content of files
/// or the target of links; for comparing a tree before and after.
std::string describe_tree(const std::filesystem::path& dir);

/// Checks `done` every 20 ms until it holds or `limit` has passed; the last answer.
bool holds_within(std::chrono::milliseconds limit, const std::function<bool()>& done);

/// Reads both output streams of `suite` to their end and waits for it: the exit code, or
/// 128 + signal when it was killed.
struct Finished {
    int code;
    std::string out;
    std::string err;
};
Finished finish(process::Subprocess& suite);

}  // namespace lifecycle
