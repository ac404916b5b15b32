#include "tests/lifecycle/suite_run.h"

#include <signal.h>
#include <unistd.h>

#include <sstream>
#include <stdexcept>

#include "process/core/home_sweep.h"
#include "tests/support/file_text.h"
#include "tests/support/unprivileged.h"
#include "tests/wrappers/tool_log.h"

namespace lifecycle {
namespace {

namespace fs = std::filesystem;

fs::path tool_log(const support::RunFolder& folder) {
    return folder.path() / "tool log";
}

process::Subprocess start(const process::SpawnPlan& plan) {
    auto started = process::Subprocess::spawn(plan);
    if (!started.ok()) throw std::runtime_error(started.error().description);
    return std::move(started.value());
}

process::EnvChanges suite_env(const support::RunFolder& folder, const process::EnvChanges& extra) {
    process::EnvChanges env = support::run_env(folder);
    env.insert(env.end(), {{"VORL_HOSTILE_OUTSIDE", folder.outside().string()},
                           {"VORL_HOSTILE", std::nullopt},
                           {wrappers::kToolLogVariable, tool_log(folder).string()},
                           {wrappers::kReferenceVariable, std::nullopt}});
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

}  // namespace

process::Subprocess start_suite(const std::string& suite, const support::RunFolder& folder,
                                const process::EnvChanges& extra,
                                const std::vector<std::string>& args) {
    return start(process::SpawnPlan{suite, args, suite_env(folder, extra), false});
}

process::Subprocess start_hostile_suite_unprivileged(const support::RunFolder& folder,
                                                     const process::EnvChanges& extra) {
    const fs::path suite = support::copy_runnable(HOSTILE_SUITE, folder.path());
    const fs::path tool = support::copy_runnable(HOSTILE_VORL, folder.path());
    const fs::path reference = support::copy_runnable(REFERENCE_VORL, folder.path());
    process::EnvChanges env = suite_env(folder, extra);
    env.emplace_back(wrappers::kReferenceVariable, reference.string());
    std::vector<std::string> args = support::unprivileged_args(suite.string());
    args.insert(args.end(), {"--vorl", tool.string()});
    return start(process::SpawnPlan{support::kSetpriv, args, env, false});
}

ToolLog read_tool_log(const support::RunFolder& folder) {
    ToolLog log;
    log.text = support::read_file(tool_log(folder));
    std::istringstream lines(log.text);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(wrappers::kRanLine)) {
            log.homes.insert(line.substr(wrappers::kRanLine.size()));
        } else {
            log.problems.push_back(line);
        }
    }
    return log;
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

std::vector<pid_t> processes_the_run_must_end(const support::RunFolder& folder,
                                              bool daemon_escapes) {
    std::vector<pid_t> left = support::processes_of_run(folder);
    if (daemon_escapes && !process::finds_processes_by_home()) {
        const pid_t own_session = ::getsid(0);
        std::erase_if(left, [&](pid_t pid) { return ::getsid(pid) != own_session; });
    }
    return left;
}

void kill_what_is_left(const support::RunFolder& folder) {
    for (pid_t pid : support::processes_of_run(folder)) ::kill(pid, SIGKILL);
}

}  // namespace lifecycle
