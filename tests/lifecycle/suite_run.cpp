#include "tests/lifecycle/suite_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/file_text.h"
#include "tests/support/process_scan.h"
#include "tests/support/runner_env.h"

namespace lifecycle {
namespace {

namespace fs = std::filesystem;

void give_to(const fs::path& path, uid_t owner) {
    if (::lchown(path.c_str(), owner, owner) != 0)
        throw std::runtime_error("cannot chown " + path.string());
}

}  // namespace

RunFolder::RunFolder(uid_t owner) {
    const fs::path& root = folder_.path();
    ::chmod(root.c_str(), 0755);
    fs::create_directory(tmp());
    fs::create_directories(outside() / "inner");
    std::ofstream(outside() / "kept.txt") << "outside the sandbox\n";
    std::ofstream(outside() / "inner" / "deep.txt") << "deeper\n";
    ::chmod((outside() / "inner").c_str(), 0500);
    for (const fs::path& path : {root, tmp(), outside(), outside() / "kept.txt",
                                 outside() / "inner", outside() / "inner" / "deep.txt"}) {
        give_to(path, owner);
    }
}

process::Subprocess start_suite(const std::string& suite, const RunFolder& folder,
                                const process::EnvChanges& extra, bool unprivileged,
                                const std::vector<std::string>& args) {
    process::EnvChanges env = support::without_runner_settings();
    env.insert(env.end(), {{"TMPDIR", folder.tmp().string()},
                           {"TEST_TMPDIR", folder.tmp().string()},
                           {"VORL_HOSTILE_OUTSIDE", folder.outside().string()},
                           {"VORL_HOSTILE", std::nullopt}});
    env.insert(env.end(), extra.begin(), extra.end());
    process::SpawnPlan plan{suite, args, env, false};
    if (unprivileged) {
        const std::string id = std::to_string(kUnprivileged);
        plan.program = "/usr/bin/setpriv";
        plan.args = {"--reuid=" + id, "--regid=" + id, "--clear-groups", suite};
        plan.args.insert(plan.args.end(), args.begin(), args.end());
    }
    auto started = process::Subprocess::spawn(plan);
    if (!started.ok()) throw std::runtime_error(started.error().description);
    return std::move(started.value());
}

std::vector<pid_t> processes_of_run(const RunFolder& folder) {
    return support::processes_with_env("TMPDIR=" + folder.tmp().string());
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

bool holds_within(std::chrono::milliseconds limit, const std::function<bool()>& done) {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= give_up) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

Finished finish(process::Subprocess& suite) {
    Finished finished{-1, {}, {}};
    // Standard error on a thread of its own, so neither pipe can fill up and stall the suite.
    std::thread errors([&] {
        auto err = suite.stderr_pipe().read_all();
        if (err.ok()) finished.err = std::move(err.value());
    });
    auto out = suite.stdout_pipe().read_all();
    errors.join();
    if (out.ok()) finished.out = std::move(out.value());
    auto ended = suite.wait();
    if (ended.ok()) {
        const process::ExitStatus status = ended.value();
        finished.code =
            status.kind == process::ExitStatus::Kind::exited ? status.value : 128 + status.value;
    }
    return finished;
}

}  // namespace lifecycle
