#include "tests/lifecycle/suite_run.h"

#include <sstream>
#include <stdexcept>

#include "tests/support/file_text.h"
#include "tests/support/unprivileged.h"

namespace lifecycle {
namespace {

namespace fs = std::filesystem;

}  // namespace

process::Subprocess start_suite(const std::string& suite, const support::RunFolder& folder,
                                const process::EnvChanges& extra, bool unprivileged,
                                const std::vector<std::string>& args) {
    process::EnvChanges env = support::run_env(folder);
    env.insert(env.end(), {{"VORL_HOSTILE_OUTSIDE", folder.outside().string()},
                           {"VORL_HOSTILE", std::nullopt}});
    env.insert(env.end(), extra.begin(), extra.end());
    process::SpawnSpec plan{suite, args, env, false};
    if (unprivileged) {
        plan.program = support::kSetpriv;
        plan.args = support::unprivileged_args(suite);
        plan.args.insert(plan.args.end(), args.begin(), args.end());
    }
    auto started = process::Subprocess::spawn(plan);
    if (!started.ok()) throw std::runtime_error(started.error().description);
    return std::move(started.value());
}

std::vector<std::string> entries_in(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dir, error)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

std::string describe_tree(const fs::path& dir) {
    std::ostringstream lines;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const fs::file_status status = entry.symlink_status();
        lines << fs::relative(entry.path(), dir).string() << ' ' << static_cast<int>(status.type())
              << ' ' << std::oct << static_cast<int>(status.permissions()) << std::dec << ' ';
        if (fs::is_symlink(status)) {
            lines << fs::read_symlink(entry.path()).string();
        } else if (fs::is_regular_file(status)) {
            lines << support::read_file(entry.path());
        }
        lines << '\n';
    }
    return lines.str();
}

}  // namespace lifecycle
