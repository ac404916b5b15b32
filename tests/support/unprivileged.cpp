#include "tests/support/unprivileged.h"

namespace support {
namespace {

namespace fs = std::filesystem;

constexpr fs::perms kEveryoneRuns = fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec;

}  // namespace

std::vector<std::string> unprivileged_args(const std::string& program) {
    const std::string id = std::to_string(kUnprivileged);
    return {"--reuid=" + id, "--regid=" + id, "--clear-groups", program};
}

fs::path copy_runnable(const fs::path& program, const fs::path& folder) {
    const fs::path copy = folder / program.filename();
    fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
    fs::permissions(copy, kEveryoneRuns);
    return copy;
}

ReachableCopies::ReachableCopies() {
    fs::permissions(folder_.path(), kEveryoneRuns);
}

fs::path ReachableCopies::add(const fs::path& program) const {
    return copy_runnable(program, folder_.path());
}

}  // namespace support
