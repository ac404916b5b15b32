#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "process/subprocess.h"
#include "tests/support/run_folder.h"

namespace lifecycle {

/// Starts `suite` in `folder` (support::run_env) with `args`, `outside` as
/// VORL_HOSTILE_OUTSIDE, the folder's tool log as the wrapper tools' log, plus `extra`.
process::Subprocess start_suite(const std::string& suite, const support::RunFolder& folder,
                                const process::EnvChanges& extra,
                                const std::vector<std::string>& args = {});

/// As start_suite with the hostile suite and its hostile tool, but as support::kUnprivileged.
/// That user runs copies of the suite, the hostile tool and the reference tool placed in
/// `folder`: the build tree may lie where it cannot reach (a checkout in a private home).
process::Subprocess start_hostile_suite_unprivileged(const support::RunFolder& folder,
                                                     const process::EnvChanges& extra);

/// The processes of the run in `folder` that it must have ended: all of them, except, where the
/// build finds no process by its HOME (process::finds_processes_by_home) and `daemon_escapes`,
/// those in a session other than this test's: a daemon that left its process group for a
/// session of its own is then out of the run's reach (docs/other-systems.md says so).
std::vector<pid_t> processes_the_run_must_end(const support::RunFolder& folder,
                                              bool daemon_escapes);

/// Kills every process of the run in `folder` that is still there, so that a row whose run
/// could not end them leaves nothing behind itself.
void kill_what_is_left(const support::RunFolder& folder);

/// What the wrapper tools of a run in a folder wrote to its tool log (tests/wrappers/tool_log.h).
struct ToolLog {
    std::set<std::string> homes;        ///< the HOME of every invocation that ran
    std::vector<std::string> problems;  ///< every other line: what kept a tool from its work
    std::string text;                   ///< the whole log
};

/// The tool log of the run in `folder`, as far as it is written.
ToolLog read_tool_log(const support::RunFolder& folder);

/// The names of the entries directly in `dir` (empty when it is missing).
std::vector<std::string> entries_in(const std::filesystem::path& dir);

/// Every entry under `dir`, one line each: relative path, type, mode, and the content of files
/// or the target of links; for comparing a tree before and after.
std::string describe_tree(const std::filesystem::path& dir);

}  // namespace lifecycle
