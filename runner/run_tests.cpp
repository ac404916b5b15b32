#include "runner/run_tests.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "process/child_registry.h"
#include "process/file_descriptor.h"
#include "process/interrupt_handler.h"
#include "process/sandbox_registry.h"
#include "process/watchdog.h"
#include "runner/console_reporter.h"
#include "runner/fd_sink.h"
#include "runner/help_text.h"
#include "runner/junit_reporter.h"
#include "runner/reporter_group.h"
#include "runner/run_options.h"
#include "runner/scheduler.h"
#include "runner/test_list.h"
#include "runner/test_selection.h"

namespace runner {
namespace {

constexpr int failed_status = 101;

void report_error(const std::string& line) {
    static_cast<void>(write_all(STDERR_FILENO, line + '\n'));
}

std::string program_name(int argc, const char* const* argv) {
    const std::string path = argc > 0 && argv[0] != nullptr ? argv[0] : "tests";
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool use_color(ColorChoice choice) {
    switch (choice) {
        case ColorChoice::always:
            return true;
        case ColorChoice::never:
            return false;
        case ColorChoice::automatic: {
            const std::optional<std::string> no_color = process_env("NO_COLOR");
            return isatty(STDOUT_FILENO) == 1 && (!no_color || no_color->empty());
        }
    }
    return false;
}

/// Creates the file if it is missing; returns 0 or an errno.
int touch(const std::string& path) {
    const process::FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    return file.get() < 0 ? errno : 0;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int list_tests(const Selection& selection) {
    FdSink out(STDOUT_FILENO);
    out.write(format_test_list(selection.tests));
    if (out.error() != 0) {
        report_error("error: " + os_error_text("write the test list", out.error()));
        return failed_status;
    }
    return 0;
}

/// Says on standard error what the run could not remove; true when that was anything.
bool report_left_sandboxes(const std::vector<std::string>& failures) {
    for (const std::string& failure : failures) report_error("error: " + failure);
    return !failures.empty();
}

int run_selected(const RunOptions& options, const Selection& selection, std::string suite_name) {
    // The watchdog forks, so before any thread; and before the runner adopts orphans, so that
    // it is no orphan of ours that the end of the run would kill.
    process::start_watchdog();
    process::adopt_orphans();
    FdSink out(STDOUT_FILENO);
    ConsoleReporter console(out, options.style, use_color(options.color));
    JunitReporter junit(options.junit_paths, std::move(suite_name));
    ReporterGroup reporters({&console, &junit});
    const auto start = std::chrono::steady_clock::now();

    // The watchdog is not dismissed here: the tests' threads run on until the process ends and
    // may still write into a sandbox, so it sweeps once more after the process has gone.
    process::InterruptHandler interrupts([&](int signal) {
        process::end_all_children();
        report_left_sandboxes(process::remove_tracked_sandboxes());
        reporters.run_interrupted(signal, seconds_since(start));
    });

    reporters.run_started(selection.tests.size());
    SchedulerConfig config;
    config.threads = options.threads;
    config.capture = options.capture;
    if (options.timeout_seconds)
        config.timeout = std::chrono::duration<double>(*options.timeout_seconds);
    config.timeout_text = options.timeout_text;
    Scheduler scheduler(config, reporters);
    const RunTotals totals = scheduler.run(selection.tests);

    process::end_all_children();
    const std::vector<std::string> left = process::remove_tracked_sandboxes();
    const bool abandoned_workers = !scheduler.all_workers_finished();
    reporters.run_finished(RunSummary{totals, selection.filtered_out, seconds_since(start)});

    int status = totals.failed == 0 ? 0 : failed_status;
    if (out.error() != 0) {
        report_error("error: " + os_error_text("write the report", out.error()));
        status = failed_status;
    }
    if (!junit.error().empty()) {
        report_error("error: " + junit.error());
        status = failed_status;
    }
    if (report_left_sandboxes(left)) status = failed_status;
    interrupts.stop();
    if (abandoned_workers && !scheduler.all_workers_finished()) {
        // Returning would destroy what those workers may still touch; leave without it, and
        // without a goodbye, so that the watchdog sweeps after them.
        _exit(status);
    }
    process::dismiss_watchdog();
    return status;
}

}  // namespace

int run_tests(int argc, const char* const* argv, std::span<const TestCase> registry) {
    // A closed standard output must give EPIPE and an error line, not kill the runner. Blocked
    // before any thread starts, so every thread inherits it.
    sigset_t sigpipe;
    sigemptyset(&sigpipe);
    sigaddset(&sigpipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &sigpipe, nullptr);
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    auto parsed = parse_run_options(args, process_env, std::thread::hardware_concurrency());
    if (const OptionError* error = std::get_if<OptionError>(&parsed)) {
        const bool usage = error->source == OptionError::Source::command_line;
        report_error((usage ? "error: " : "fatal runner error: ") + error->message);
        return failed_status;
    }
    const RunOptions& options = std::get<RunOptions>(parsed);
    if (options.mode == RunMode::help) {
        FdSink out(STDOUT_FILENO);
        out.write(help_text(program_name(argc, argv)));
        return out.error() == 0 ? 0 : failed_status;
    }
    const Selection selection = select_tests(registry, options);
    if (options.shard_status_file) {
        if (const int error = touch(*options.shard_status_file); error != 0) {
            report_error("error: " + os_error_text("touch " + *options.shard_status_file, error));
            return failed_status;
        }
    }
    if (options.mode == RunMode::list) return list_tests(selection);
    return run_selected(options, selection, program_name(argc, argv));
}

}  // namespace runner
