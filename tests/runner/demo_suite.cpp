// A small registry of controllable tests, run through runner::run_tests, so the runner's
// tests can drive the real runner as a process. DEMO_STATE_DIR names a folder where tests
// record what they started or tried. DEMO_REGISTRY=more runs a second registry, and
// DEMO_REGISTRY=truth a third, so that the counts in the reports pinned for the first stay as
// they are. The demo extends the runner
// as a program under test would: options of its own, a version, lines of --help, a check
// before the run, a report property, and hooks that guard its tracked homes with a watchdog
// and remove them at the end of the run.

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <source_location>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "process/child_registry.h"
#include "process/environment.h"
#include "process/sandbox_registry.h"
#include "process/watchdog.h"
#include "runner/core/test_failure.h"
#include "runner/core/test_output.h"
#include "runner/run_tests.h"
#include "tests/support/file_text.h"
#include "tests/support/holds_within.h"
#include "tests/support/process_scan.h"

namespace {

std::string state_dir() {
    return process::environment_variable("DEMO_STATE_DIR").value_or("/tmp");
}

/// Writes `text` to DEMO_STATE_DIR/`name` so that it appears whole or not at all.
void record(const std::string& name, const std::string& text) {
    const std::string path = state_dir() + '/' + name;
    std::ofstream(path + ".part") << text;
    std::rename((path + ".part").c_str(), path.c_str());
}

/// Owns one posix_spawn file-actions object.
struct FileActions {
    posix_spawn_file_actions_t actions;
    FileActions() { posix_spawn_file_actions_init(&actions); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
};

/// Owns one posix_spawn attributes object.
struct SpawnAttributes {
    posix_spawnattr_t attributes;
    SpawnAttributes() { posix_spawnattr_init(&attributes); }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes); }
};

/// Starts `sleep 1000` as the leader of its own process group, registered under the current
/// test's job, with its output going nowhere (so it cannot hold a pipe of whoever runs the demo).
pid_t start_long_child() {
    FileActions files;
    posix_spawn_file_actions_addopen(&files.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    SpawnAttributes attributes;
    sigset_t empty;
    sigemptyset(&empty);
    posix_spawnattr_setflags(&attributes.attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setpgroup(&attributes.attributes, 0);
    posix_spawnattr_setsigmask(&attributes.attributes, &empty);
    const char* argv[] = {"sleep", "1000", nullptr};
    pid_t pid = -1;
    if (posix_spawnp(&pid, "sleep", &files.actions, &attributes.attributes,
                     const_cast<char* const*>(argv), environ) != 0) {
        runner::raise_failure("cannot start sleep");
    }
    process::register_child(pid);
    return pid;
}

/// Stands for a test that is stuck for good.
[[noreturn]] void stay_stuck() {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

void alpha_fails() {
    runner::write_test_output("alpha output\n");
    runner::raise_failure("alpha went wrong");
}

void alpha_passes() {
    runner::write_test_output("passing output\n");
}

void alpha_passes_too() {}

void bad_bytes_fails() {
    runner::write_test_output("printed \xC3\xA9 \xFF <out>\n");
    runner::raise_failure("bytes \xFF\xFE <tag> & \"quoted\" \x01 end");
}

// Waits for a child that only a timeout ends, then stays stuck like a test that ignores it.
void hang_with_child() {
    const pid_t child = start_long_child();
    record("hang_with_child.pid", std::to_string(child));
    process::wait_child(child, true);
    stay_stuck();
}

// Runs after hang_with_child timed out: its child must already be ended, not merely at the
// end of the run. Waits for the kill to land, boundedly.
void hang_zz_after() {
    const pid_t child = support::read_pid(state_dir() + "/hang_with_child.pid");
    if (child < 0) return;  // run on its own
    if (!support::holds_within(std::chrono::seconds(10),
                               [&] { return support::has_ended(child); })) {
        runner::raise_failure("the timed-out test's child still runs");
    }
}

// Holds a tracked temporary home and a child until the run is interrupted.
void hold_home_and_child() {
    std::string home = state_dir() + "/home.XXXXXX";
    if (mkdtemp(home.data()) == nullptr) runner::raise_failure("cannot make a home");
    process::track_sandbox(home);
    const pid_t child = start_long_child();
    record("hold.info", std::to_string(child) + '\n' + home + '\n');
    process::wait_child(child, true);
    stay_stuck();
}

// Fails on its first try in a state folder and passes on every later one.
void flaky_once() {
    const std::string marker = state_dir() + "/flaky_once.tried";
    if (std::ifstream(marker)) return;
    record("flaky_once.tried", "tried");
    runner::write_test_output("first try output\n");
    runner::raise_failure("first try fails");
}

// Runs long enough that a short slow-test threshold passes by a wide margin.
void sleeps_three_seconds() {
    std::this_thread::sleep_for(std::chrono::seconds(3));
}

// Says something before it gets stuck in a step, and stays there until its timeout.
void hang_in_a_step() {
    runner::write_test_output("before the hang\n");
    const runner::StepInProgress step([] { return std::string("still in the step\n"); });
    stay_stuck();
}

// Says something, tells the state folder that it holds on, and stays in a step until the run
// is interrupted.
void hold_in_a_step() {
    runner::write_test_output("holding on\n");
    const runner::StepInProgress step([] { return std::string("still holding\n"); });
    record("hold_in_a_step.started", "started");
    stay_stuck();
}

// Fails without judging what it tests, as a test whose subject could not be started does.
void error_fails() {
    runner::write_test_output("error output\n");
    throw runner::TestFailure{"could not start the subject", std::source_location::current(),
                              "the subject never started"};
}

// Passes, with a warning that changes no verdict.
void passes_with_warning() {
    runner::warn_test("something to know");
}

void order_1_slow() {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

void order_2() {}

void order_3() {}

void fails_with_went() {
    runner::raise_failure("it went wrong");
}

void throws_int() {
    throw 42;
}

void throws_runtime_error() {
    throw std::runtime_error("boom");
}

constexpr std::string_view demo_file = "tests/runner/demo_suite.cpp";

constexpr runner::TestCase row(std::string_view name, void (*run)(), unsigned line) {
    runner::TestCase test = runner::integration_test(name, {demo_file, line, 1}, run);
    test.kind = runner::TestKind::unit;
    return test;
}

constexpr runner::TestCase ignored(runner::TestCase test, std::optional<std::string_view> reason) {
    test.ignored = true;
    test.ignore_reason = reason;
    return test;
}

constexpr runner::TestCase expecting(runner::TestCase test, runner::ShouldFail expectation) {
    test.should_fail = expectation;
    return test;
}

using Expect = runner::ShouldFail::Kind;

/// The demo's registry, in byte order of name.
const std::array registry{
    row("alpha_fails", &alpha_fails, __LINE__),
    runner::described(row("alpha_passes", &alpha_passes, __LINE__),
                      "Passes, printing one line. \"Quoted\" <text> stays as it is."),
    row("alpha_passes_too", &alpha_passes_too, __LINE__),
    row("bad_bytes_fails", &bad_bytes_fails, __LINE__),
    row("hang_with_child", &hang_with_child, __LINE__),
    row("hang_zz_after", &hang_zz_after, __LINE__),
    row("hold_home_and_child", &hold_home_and_child, __LINE__),
    ignored(row("ignored_quiet", &alpha_passes_too, __LINE__), std::nullopt),
    ignored(row("ignored_with_reason", &alpha_passes_too, __LINE__), "not today"),
    row("order_1_slow", &order_1_slow, __LINE__),
    row("order_2", &order_2, __LINE__),
    row("order_3", &order_3, __LINE__),
    expecting(row("should_fail_any_fails", &fails_with_went, __LINE__), {Expect::any_failure}),
    expecting(row("should_fail_but_passes", &alpha_passes_too, __LINE__), {Expect::any_failure}),
    expecting(row("should_fail_text_matches", &fails_with_went, __LINE__),
              {Expect::message_contains, "went"}),
    expecting(row("should_fail_wrong_text", &fails_with_went, __LINE__),
              {Expect::message_contains, "absent"}),
    row("throws_int", &throws_int, __LINE__),
    row("throws_runtime_error", &throws_runtime_error, __LINE__),
};

/// The rows of DEMO_REGISTRY=more, in byte order of name.
const std::array more_registry{
    row("alpha_fails", &alpha_fails, __LINE__),
    row("flaky_once", &flaky_once, __LINE__),
    row("sleeps_three_seconds", &sleeps_three_seconds, __LINE__),
};

/// The rows of DEMO_REGISTRY=truth, in byte order of name: the report table's tests.
const std::array truth_registry{
    row("alpha_fails", &alpha_fails, __LINE__),
    row("error_fails", &error_fails, __LINE__),
    row("flaky_once", &flaky_once, __LINE__),
    row("hang_in_a_step", &hang_in_a_step, __LINE__),
    row("hold_in_a_step", &hold_in_a_step, __LINE__),
    row("passes_with_warning", &passes_with_warning, __LINE__),
    row("sleeps_three_seconds", &sleeps_three_seconds, __LINE__),
};

/// What the demo's own options asked for.
struct DemoSettings {
    std::string tool = "/demo/default-tool";
    bool tool_given = false;
    bool keep = false;
    std::optional<std::string> end_problem;
};

/// The demo's additions to the runner: --demo-tool PATH, --demo-keep, --demo-problem TEXT,
/// --version, a variable and a note in --help, a check before the run (a line on standard error
/// when a tool was given; the tool "/refused" stops the run), the tool as the property
/// "demo_tool", and the hooks: the watchdog "demo-watchdog" for the run, and at its end the
/// removal of the tracked homes, with the problem TEXT added to what that found.
runner::RunnerExtension demo_extension(DemoSettings& settings) {
    runner::RunnerExtension extension;
    extension.options.push_back(
        {"--demo-tool", "PATH", "the tool the demo pretends to test",
         [&settings](const std::string& value) -> std::optional<std::string> {
             if (!value.starts_with('/')) return "expected an absolute path";
             settings.tool = value;
             settings.tool_given = true;
             return std::nullopt;
         }});
    extension.options.push_back({"--demo-keep", "", "keep what the demo would remove",
                                 [&settings](const std::string&) -> std::optional<std::string> {
                                     settings.keep = true;
                                     return std::nullopt;
                                 }});
    extension.options.push_back(
        {"--demo-problem", "TEXT", "a problem the demo finds at the end of the run",
         [&settings](const std::string& value) -> std::optional<std::string> {
             settings.end_problem = value;
             return std::nullopt;
         }});
    extension.version = "runner-demo 1.2.3";
    extension.variables = {{"DEMO_STATE_DIR", "where the demo's tests record what they did"}};
    extension.help_note = "The demo's note closes the help.";
    extension.before_run = [&settings] {
        runner::Preflight preflight;
        if (settings.tool_given) {
            preflight.note = "demo tool: " + settings.tool + (settings.keep ? " (kept)" : "");
        }
        if (settings.tool == "/refused") preflight.error = "cannot use /refused: the demo says no";
        return preflight;
    };
    extension.properties = [&settings] {
        return std::vector<runner::ReportProperty>{{"demo_tool", settings.tool}};
    };
    extension.at_run_start = [] { process::start_watchdog("demo-watchdog"); };
    extension.at_run_end = [&settings] {
        std::vector<std::string> problems = process::remove_tracked_sandboxes();
        if (settings.end_problem) problems.push_back(*settings.end_problem);
        return problems;
    };
    extension.before_return = [] { process::dismiss_watchdog(); };
    return extension;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<std::string> chosen = process::environment_variable("DEMO_REGISTRY");
    std::span<const runner::TestCase> rows = registry;
    if (chosen == "more") rows = more_registry;
    if (chosen == "truth") rows = truth_registry;
    DemoSettings settings;
    return runner::run_tests(argc, argv, rows, demo_extension(settings));
}
