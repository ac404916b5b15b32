#include "tests/runner/demo_run.h"

#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "suite/fixture/tool_command.h"
#include "suite/fixture/vorl_exe.h"
#include "tests/support/child_outcome.h"
#include "tests/support/file_text.h"
#include "tests/support/holds_within.h"
#include "tests/support/runner_env.h"

namespace demo {

std::string StateDir::read(const std::string& name) const {
    return support::read_file(folder_.path() / name);
}

process::EnvChanges demo_env(const StateDir& state, const process::EnvChanges& extra) {
    process::EnvChanges env = support::without_runner_settings();
    env.emplace_back("DEMO_STATE_DIR", state.path());
    env.emplace_back("DEMO_REGISTRY", std::nullopt);
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

DemoRun run_demo(const std::vector<std::string>& args, const process::EnvChanges& extra) {
    const StateDir state;
    return run_demo_in(state, args, extra);
}

DemoRun run_demo_in(const StateDir& state, const std::vector<std::string>& args,
                    const process::EnvChanges& extra) {
    fixture::ToolCommand command{std::string(fixture::VORL_EXE)};
    for (const std::string& arg : args) command.add_arg(arg);
    for (const auto& [name, value] : demo_env(state, extra)) {
        if (value) {
            command.set_env(name, *value);
        } else {
            command.remove_env(name);
        }
    }
    process::Result<fixture::ToolOutput> output = std::move(command).run();
    if (!output.ok()) throw std::runtime_error(output.error().description);
    return DemoRun{output.value().exit_code(), output.value().stdout_bytes,
                   output.value().stderr_bytes};
}

DemoRun run_demo_interrupted(const StateDir& state, const std::vector<std::string>& args,
                             const process::EnvChanges& extra, const std::string& marker) {
    auto started = process::Subprocess::spawn(
        process::SpawnPlan{std::string(fixture::VORL_EXE), args, demo_env(state, extra), false});
    if (!started.ok()) throw std::runtime_error(started.error().description);
    process::Subprocess& demo = started.value();
    support::holds_within(std::chrono::seconds(60), [&] { return !state.read(marker).empty(); });
    ::kill(demo.pid(), SIGINT);
    const support::ChildOutcome ended = support::finish_child(demo);
    return DemoRun{ended.code, ended.out, ended.err};
}

std::string masked(const std::string& report) {
    static const std::regex time(R"(\b\d+\.\d\ds\b)");
    static const std::regex test_time(R"(<\d+\.\d\d\ds>)");
    static const std::regex position(R"(demo_suite\.cpp:\d+:\d+)");
    return std::regex_replace(
        std::regex_replace(std::regex_replace(report, time, "T.TTs"), test_time, "<T.TTTs>"),
        position, "demo_suite.cpp:L:C");
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

}  // namespace demo
