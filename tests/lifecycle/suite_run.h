#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "process/subprocess.h"
#include "tests/support/run_folder.h"

namespace lifecycle {

/// Starts `suite` in `folder` (support::run_env) with `args`, `outside` as
/// VORL_HOSTILE_OUTSIDE, plus `extra`; as support::kUnprivileged when `unprivileged` is set.
process::Subprocess start_suite(const std::string& suite, const support::RunFolder& folder,
                                const process::EnvChanges& extra, bool unprivileged,
                                const std::vector<std::string>& args = {});

/// The names of the entries directly in `dir` (empty when it is missing).
std::vector<std::string> entries_in(const std::filesystem::path& dir);

/// Every entry under `dir`, one line each: relative path, type, mode, and the content of files
/// or the target of links; for comparing a tree before and after.
std::string describe_tree(const std::filesystem::path& dir);

}  // namespace lifecycle
