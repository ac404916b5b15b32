#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "process/subprocess.h"
#include "tests/support/temp_folder.h"

namespace support {

/// The private folder of one run of the suite, removed with everything in it on release; its
/// path holds a space. In it: `tmp` (the run's TMPDIR, where its sandboxes go), `outside` (a
/// file, and a read-only folder with a file, that the run must never touch), and room beside
/// them for the tools a test places there. The folder is open to every user; it and all it
/// holds belong to `owner`, so that a suite run as that user can work in it, and could harm
/// `outside` if it ever followed a link out of a sandbox.
class RunFolder {
  public:
    /// Throws when the folder cannot be made or given to `owner`.
    explicit RunFolder(uid_t owner = ::geteuid());

    const std::filesystem::path& path() const { return folder_.path(); }
    std::filesystem::path tmp() const { return path() / "tmp dir"; }
    std::filesystem::path outside() const { return path() / "outside"; }

  private:
    TempFolder folder_{"vorl run "};
};

/// The environment changes that make a suite run in `folder`: the runner's own variables
/// removed, so that the test's environment cannot change the run, and `tmp` as TMPDIR and
/// TEST_TMPDIR.
process::EnvChanges run_env(const RunFolder& folder);

/// Every live process of the run in `folder`: each one has the folder's `tmp` as TMPDIR.
std::vector<pid_t> processes_of_run(const RunFolder& folder);

}  // namespace support
