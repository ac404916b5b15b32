#include "tests/vorl/vorl_runs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "suite/fixture/vorl_exe.h"
#include "tests/support/unprivileged.h"

namespace vorl_test {

ToolHome::ToolHome() : sandbox_(fixture::sandbox_home()) {}

process::EnvChanges ToolHome::environment(const std::optional<std::string>& session) const {
    process::EnvChanges changes{{"HOME", home().string()},
                                {"USERPROFILE", home().string()},
                                {"QEL_HOME", data_home().string()},
                                {"VORL_SESSION_ID", session}};
    changes.insert(changes.end(), extra_env_.begin(), extra_env_.end());
    return changes;
}

void ToolHome::set_env(std::string name, std::string value) {
    extra_env_.emplace_back(std::move(name), std::move(value));
}

fixture::ToolOutput ToolHome::run(std::vector<std::string> args, std::string input,
                                  std::optional<std::string> session) const {
    return run_program(fixture::ToolCommand{std::string(fixture::VORL_EXE)}, std::move(args),
                       std::move(input), session);
}

fixture::ToolOutput ToolHome::run_as_nobody(std::vector<std::string> args) const {
    const support::ReachableCopies copies;
    fixture::ToolCommand command{support::kSetpriv};
    for (std::string& arg : support::unprivileged_args(copies.add(fixture::VORL_EXE))) {
        command.add_arg(std::move(arg));
    }
    return run_program(std::move(command), std::move(args), {}, std::nullopt);
}

fixture::ToolOutput ToolHome::run_wrapped(std::vector<std::string> wrapper,
                                          std::vector<std::string> args, std::string input) const {
    fixture::ToolCommand command{wrapper.at(0)};
    for (std::size_t i = 1; i < wrapper.size(); ++i) command.add_arg(std::move(wrapper[i]));
    command.add_arg(std::string(fixture::VORL_EXE));
    return run_program(std::move(command), std::move(args), std::move(input), std::nullopt);
}

fixture::ToolOutput ToolHome::run_program(fixture::ToolCommand command,
                                          std::vector<std::string> args, std::string input,
                                          const std::optional<std::string>& session) const {
    for (std::string& arg : args) command.add_arg(std::move(arg));
    for (auto& [name, value] : environment(session)) {
        if (value) {
            command.set_env(name, *value);
        } else {
            command.remove_env(name);
        }
    }
    command.set_stdin(std::move(input));
    auto output = std::move(command).run();
    if (!output.ok()) {
        ADD_FAILURE() << "cannot run vorl: " << output.error().description;
        return {};
    }
    return std::move(output).value();
}

std::vector<std::string> ToolHome::inbox_files(const std::string& id) const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(perch_dir(id) / "inbox", ec)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void ToolHome::seed_perch(const std::string& id, const std::string& info_json) const {
    std::filesystem::create_directories(perch_dir(id) / "inbox");
    std::ofstream(perch_dir(id) / "ready").close();
    std::ofstream(perch_dir(id) / "info.json", std::ios::binary) << info_json;
}

std::string record_json(const std::string& id, long pid, const std::string& session,
                        const std::string& state) {
    return R"({"vorl_id":")" + id + R"(","pid":)" + std::to_string(pid) +
           R"(,"mode":"listen","started":"2026-01-01T00:00:00Z","session_id":")" + session +
           R"(","state":")" + state + R"("})";
}

BackgroundRun::BackgroundRun(const ToolHome& home, std::vector<std::string> args,
                             const std::optional<std::string>& session) {
    auto spawned = process::Subprocess::spawn(process::SpawnPlan{
        std::string(fixture::VORL_EXE), std::move(args), home.environment(session), true});
    if (!spawned.ok()) throw std::runtime_error(spawned.error().description);
    process_.emplace(std::move(spawned).value());
    process_->stdin_pipe().close();
    stdout_reader_ =
        std::jthread([this, fd = std::move(process_->stdout_pipe())] { copy_stream(fd, stdout_); });
    stderr_reader_ = std::jthread([this, fd = std::move(process_->stderr_pipe())] {
        copy_stream(fd, stderr_);
        const std::lock_guard guard(lock_);
        stderr_closed_ = true;
        changed_.notify_all();
    });
}

void BackgroundRun::copy_stream(const process::FileDescriptor& fd, std::string& into) {
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd.get(), buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;  // interrupted before anything was read
            return;
        }
        const std::lock_guard guard(lock_);
        into.append(buffer, static_cast<std::size_t>(n));
        changed_.notify_all();
    }
}

BackgroundRun::~BackgroundRun() {
    if (!status_) {
        (void)process_->kill();
        (void)process_->wait();
    }
}

bool BackgroundRun::wait_for_stderr(const std::string& text, std::chrono::milliseconds limit) {
    std::unique_lock guard(lock_);
    changed_.wait_for(guard, limit,
                      [&] { return stderr_.find(text) != std::string::npos || stderr_closed_; });
    return stderr_.find(text) != std::string::npos;
}

bool BackgroundRun::running() {
    if (status_) return false;
    auto probed = process_->try_wait();
    if (probed.ok() && probed.value()) status_ = *probed.value();
    return !status_;
}

fixture::ToolOutput BackgroundRun::finish(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (running()) {
        ADD_FAILURE() << "poll did not end within " << limit.count() << " ms";
        (void)process_->kill();
        auto ended = process_->wait();
        if (ended.ok()) status_ = ended.value();
    }
    stdout_reader_.join();
    stderr_reader_.join();
    const std::lock_guard guard(lock_);
    return fixture::ToolOutput{status_ ? status_->code() : std::nullopt, stdout_, stderr_};
}

std::string BackgroundRun::stdout_so_far() {
    const std::lock_guard guard(lock_);
    return stdout_;
}

}  // namespace vorl_test
