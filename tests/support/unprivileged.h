#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace support {

/// The uid and gid that permission cases run as: root ignores modes.
inline constexpr uid_t kUnprivileged = 65534;

/// The program that starts another as kUnprivileged.
inline constexpr const char* kSetpriv = "/usr/bin/setpriv";

/// The arguments of kSetpriv that run `program` as kUnprivileged, uid and gid, without
/// supplementary groups; the program's own arguments go after them.
std::vector<std::string> unprivileged_args(const std::string& program);

/// Copies `program` into `folder` under its own file name, runnable by every user; the copy's
/// path. A test that runs a program as kUnprivileged runs such a copy, in a folder that user
/// may enter: the build tree may lie where it cannot reach (a checkout in a private home, of
/// mode 0700). Throws std::filesystem::filesystem_error when it cannot.
std::filesystem::path copy_runnable(const std::filesystem::path& program,
                                    const std::filesystem::path& folder);

/// Copies of programs (copy_runnable) in a fresh temporary folder that every user may enter,
/// removed with them on release.
class ReachableCopies {
  public:
    ReachableCopies();

    /// Copies `program` in; the copy's path.
    std::filesystem::path add(const std::filesystem::path& program) const;

  private:
    TempFolder folder_{"vorl-programs-"};
};

}  // namespace support
