/*
 * Builds the folder tree for one suite run and ties processes to it through TMPDIR. run_env sets
 * that variable to the folder's tmp path, and processes_of_run later searches for the same string,
 * so it finds only processes started with that environment.
 */
#include "tests/support/run_folder.h"

#include <sys/stat.h>

#include <fstream>
#include <stdexcept>

#include "tests/support/process_scan.h"
#include "tests/support/runner_env.h"

namespace support {
namespace {

namespace fs = std::filesystem;

// Uses the same number for user and group; lchown changes a link itself, not its target.
void give_to(const fs::path& path, uid_t owner) {
    if (::lchown(path.c_str(), owner, owner) != 0) {
        throw std::runtime_error("cannot give " + path.string() + " to " + std::to_string(owner));
    }
}

}  // namespace

RunFolder::RunFolder(uid_t owner) {
    const fs::path& root = folder_.path();
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    fs::create_directory(tmp());
    fs::create_directories(outside() / "inner");
    std::ofstream(outside() / "kept.txt") << "outside the sandbox\n";
    std::ofstream(outside() / "inner" / "deep.txt") << "deeper\n";
    // Write permission goes only after deep.txt exists, since an ordinary user could not create it
    // afterwards.
    fs::permissions(outside() / "inner", fs::perms::owner_read | fs::perms::owner_exec);
    // give_to does not descend into folders, so a new entry must be listed here to change owner.
    for (const fs::path& path : {root, tmp(), outside(), outside() / "kept.txt",
                                 outside() / "inner", outside() / "inner" / "deep.txt"}) {
        give_to(path, owner);
    }
}

process::EnvChanges run_env(const RunFolder& folder) {
    process::EnvChanges env = without_runner_settings();
    env.insert(env.end(),
               {{"TMPDIR", folder.tmp().string()}, {"TEST_TMPDIR", folder.tmp().string()}});
    return env;
}

std::vector<pid_t> processes_of_run(const RunFolder& folder) {
    return processes_with_env("TMPDIR=" + folder.tmp().string());
}

}  // namespace support
