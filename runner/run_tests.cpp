#include "runner/run_tests.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "process/child_registry.h"
#include "process/command_arguments.h"
#include "process/environment.h"
#include "process/error_dialogs.h"
#include "process/file_descriptor.h"
#include "process/interrupt_handler.h"
#include "process/platform_name.h"
#include "process/rewritable_file.h"
#include "process/standard_streams.h"
#include "runner/cli/bash_completion.h"
#include "runner/cli/help_text.h"
#include "runner/cli/run_options.h"
#include "runner/core/expected_failures.h"
#include "runner/core/scheduler.h"
#include "runner/core/shuffle.h"
#include "runner/core/test_selection.h"
#include "runner/report/console_reporter.h"
#include "runner/report/fd_sink.h"
#include "runner/report/file_sink.h"
#include "runner/report/json_reporter.h"
#include "runner/report/junit_reporter.h"
#include "runner/report/reporter_group.h"
#include "runner/report/test_list.h"
#include "runner/report/utc_time.h"

namespace runner {
namespace {

constexpr int failed_status = 101;
constexpr int no_tests_status = 4;

void report_error(const std::string& line) {
    static_cast<void>(process::write_all(process::STANDARD_ERROR, line + '\n'));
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
            const std::optional<std::string> no_color = process::environment_variable("NO_COLOR");
            return process::shows_colour(process::STANDARD_OUTPUT) &&
                   (!no_color || no_color->empty());
        }
    }
    return false;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// What --help, --version or --bash-completion prints; empty for the modes that look at tests.
std::string answer_text(RunMode mode, const std::string& program,
                        const RunnerExtension& extension) {
    switch (mode) {
        case RunMode::help:
            return help_text(program, extension);
        case RunMode::version:
            return extension.version + '\n';
        case RunMode::completion:
            return bash_completion(program, extension);
        case RunMode::run:
        case RunMode::list:
            return "";
    }
    return "";
}

/// The listing in the format asked for.
std::string test_listing(const Selection& selection, ReportFormat format) {
    switch (format) {
        case ReportFormat::pretty:
            return format_test_list(selection.tests);
        case ReportFormat::terse:
            return format_test_names(selection.tests);
        case ReportFormat::json:
            return format_test_list_json(selection.tests);
    }
    return format_test_list(selection.tests);
}

int list_tests(const Selection& selection, ReportFormat format) {
    FdSink out(process::STANDARD_OUTPUT);
    out.write(test_listing(selection, format));
    if (out.error() != 0) {
        report_error("error: " + process::os_error("write the test list", out.error()).description);
        return failed_status;
    }
    return 0;
}

/// What a run needs beyond the options.
struct RunPlan {
    const Selection& selection;
    const RunnerExtension& extension;
    std::string suite_name;
    ExpectedFailures expected_failures;
    std::vector<ReportProperty> properties;
    std::string label_subject;
};

/// What names the run in its results, as it starts now.
RunIdentity run_identity(const RunOptions& options, const RunPlan& plan) {
    RunIdentity identity;
    identity.platform = process::platform_name();
    identity.label = options.label.value_or(plan.label_subject + " (" + identity.platform + ")");
    identity.started_at = utc_timestamp(std::chrono::system_clock::now());
    if (options.shard) {
        identity.shard_index = options.shard->index + 1;
        identity.shard_count = options.shard->count;
    }
    identity.cut_from = plan.selection.unsharded;
    identity.filters = options.filters;
    identity.skips = options.skips;
    identity.exact = options.exact;
    return identity;
}

SchedulerConfig scheduler_config(const RunOptions& options, ExpectedFailures expected_failures) {
    SchedulerConfig config;
    config.threads = options.threads;
    config.capture = options.capture;
    if (options.timeout_seconds)
        config.timeout = std::chrono::duration<double>(*options.timeout_seconds);
    config.timeout_text = options.timeout_text;
    config.slow_after = std::chrono::duration<double>(options.slow_seconds);
    config.slow_text = options.slow_text;
    config.retries = options.retries;
    config.fail_fast = options.fail_fast;
    config.expected_failures = std::move(expected_failures);
    return config;
}

/// The console or JSON report, as the options ask.
std::unique_ptr<Reporter> main_reporter(const RunOptions& options, TextSink& out) {
    if (options.format == ReportFormat::json) {
        return std::make_unique<JsonReporter>(out, options.show_output);
    }
    ConsoleSettings settings;
    settings.terse = options.format == ReportFormat::terse;
    settings.color = use_color(options.color);
    settings.report_time = options.report_time;
    settings.show_output = options.show_output;
    return std::make_unique<ConsoleReporter>(out, settings);
}

constexpr const char* no_tests_reason =
    "no tests to run: a filter selects every test whose name contains it as a substring (the "
    "whole name with --exact); --list shows the names";

/// Says on standard error what a selection of no tests amounts to, if anything.
void note_empty_selection(NoTestsChoice choice) {
    switch (choice) {
        case NoTestsChoice::pass:
            return;
        case NoTestsChoice::warn:
            report_error(std::string("warning: ") + no_tests_reason);
            return;
        case NoTestsChoice::fail:
            report_error(std::string("error: ") + no_tests_reason);
            return;
    }
}

/// Ends every child process the run started, then runs the extension's end-of-run hook and
/// returns its warnings.
std::vector<std::string> end_run(const RunnerExtension& extension) {
    process::end_all_children();
    return extension.at_run_end ? extension.at_run_end() : std::vector<std::string>{};
}

/// Writes the list of expected failures from the run's results, unless a failure that is an
/// error makes the run unable to say which tests fail. An error message, or empty.
std::string write_expected_failures(process::RewritableFile& file, const std::string& path,
                                    const RunTally& tally) {
    const std::set<std::string_view> errors = tally.error_names();
    if (!errors.empty()) {
        file.discard();
        std::string names;
        for (std::string_view name : errors)
            names += (names.empty() ? "" : ", ") + std::string(name);
        return "not writing " + path + ": " + count_tests(errors.size()) +
               " failed with an error, not a verdict, so this run cannot tell which tests fail (" +
               names + ")";
    }
    process::Result<process::Done> written = file.rewrite(
        updated_name_list(file.old_content(), tally.ran_names(), tally.failed_names()));
    return written.ok() ? std::string() : written.error().description;
}

int run_selected(const RunOptions& options, RunPlan plan) {
    const Selection& selection = plan.selection;
    const RunnerExtension& extension = plan.extension;
    FdSink out(process::STANDARD_OUTPUT);
    // Every file the run writes at its end is opened now: a path that cannot be written stops
    // the run before any test runs.
    std::optional<process::RewritableFile> list_file;
    if (options.write_expected_failures_file) {
        auto opened = process::RewritableFile::open(*options.write_expected_failures_file);
        if (!opened.ok()) {
            report_error("error: " + opened.error().description);
            return failed_status;
        }
        list_file.emplace(std::move(opened).value());
    }
    JunitReporter junit(options.junit_paths, plan.suite_name, options.show_output);
    FileSink results_files(options.json_paths);
    for (const std::string* error : {&junit.error(), &results_files.error()}) {
        if (error->empty()) continue;
        if (list_file) list_file->discard();
        report_error("error: " + *error);
        return failed_status;
    }
    JsonReporter results(results_files, true, JsonStream::results_file);
    // The start hook may fork: before the first thread of the run, and before the process
    // adopts orphans, so that what it lets go of is no orphan of ours.
    if (extension.at_run_start) extension.at_run_start();
    // Processes that outlive the child that started them are the run's to end as well.
    process::adopt_orphans();
    const std::unique_ptr<Reporter> report = main_reporter(options, out);
    std::vector<Reporter*> all_reporters{report.get(), &junit};
    if (!results_files.empty()) all_reporters.push_back(&results);
    ReporterGroup reporters(std::move(all_reporters));
    const auto start = std::chrono::steady_clock::now();
    Scheduler scheduler(scheduler_config(options, std::move(plan.expected_failures)), reporters);

    process::InterruptHandler interrupts([&](int signal) {
        // The running tests as far as they got, before their processes are ended.
        RunInterruption interruption{signal, 0, scheduler.interrupt(), {}};
        interruption.warnings = end_run(extension);
        interruption.seconds = seconds_since(start);
        reporters.run_interrupted(interruption);
    });

    std::optional<std::uint32_t> seed;
    if (options.shuffle) seed = options.shuffle_seed.value_or(std::random_device()());
    RunIdentity identity = run_identity(options, plan);
    reporters.run_started(RunStart{selection.tests.size(), selection.tests, seed,
                                   std::move(plan.properties), std::move(identity)});
    ShuffledOrder order(selection.tests, seed);
    for (unsigned round = 0; round < options.repeat && !scheduler.stopped(); ++round) {
        scheduler.run(order.next_round());
        // The interrupt reports what happened and ends the process.
        if (scheduler.interrupted()) interrupts.stop();
    }

    std::vector<std::string> warnings = end_run(extension);
    const bool abandoned_workers = !scheduler.all_workers_finished();
    const RunTally& tally = scheduler.tally();
    RunSummary summary;
    summary.totals = tally.totals();
    summary.filtered_out = selection.filtered_out;
    summary.not_run = selection.tests.size() - tally.tests_seen();
    summary.seconds = seconds_since(start);
    summary.passed = summary.totals.ok() &&
                     !(selection.tests.empty() && options.no_tests == NoTestsChoice::fail);
    summary.warnings = std::move(warnings);
    reporters.run_finished(summary);

    int status = summary.passed ? 0 : failed_status;
    if (selection.tests.empty()) {
        note_empty_selection(options.no_tests);
        if (options.no_tests == NoTestsChoice::fail) status = no_tests_status;
    }
    if (out.error() != 0) {
        report_error("error: " + process::os_error("write the report", out.error()).description);
        status = failed_status;
    }
    for (const std::string* error : {&junit.error(), &results_files.error()}) {
        if (error->empty()) continue;
        report_error("error: " + *error);
        status = failed_status;
    }
    if (list_file) {
        const std::string error =
            write_expected_failures(*list_file, *options.write_expected_failures_file, tally);
        if (!error.empty()) {
            report_error("error: " + error);
            status = failed_status;
        }
    }
    interrupts.stop();
    if (abandoned_workers && !scheduler.all_workers_finished()) {
        // Returning would destroy what those workers may still touch: leave without it.
        std::_Exit(status);
    }
    if (extension.before_return) extension.before_return();
    return status;
}

}  // namespace

int run_tests(int argc, const char* const* argv, std::span<const TestCase> registry) {
    return run_tests(argc, argv, registry, RunnerExtension{});
}

int run_tests(int argc, const char* const* argv, std::span<const TestCase> registry,
              const RunnerExtension& extension) {
    // A closed standard output must give an error line, not end the runner; before any thread
    // starts, so that every thread is covered.
    process::turn_broken_pipes_into_errors();
    // A tool that crashes must end its test with an exit code, not wait for a person (and so
    // must the run); every child inherits this.
    process::turn_off_error_dialogs();
    // Reports are the same bytes on every system, "\n" line ends included.
    process::write_standard_streams_as_bytes();
    const std::vector<std::string> args = process::command_arguments(argc, argv);
    auto parsed = parse_run_options(args, process::environment_variable,
                                    std::thread::hardware_concurrency(), extension);
    if (const OptionError* error = std::get_if<OptionError>(&parsed)) {
        const bool usage = error->source == OptionError::Source::command_line;
        report_error((usage ? "error: " : "fatal runner error: ") + error->message);
        return failed_status;
    }
    const RunOptions& options = std::get<RunOptions>(parsed);
    if (const std::string answer = answer_text(options.mode, program_name(argc, argv), extension);
        !answer.empty()) {
        FdSink out(process::STANDARD_OUTPUT);
        out.write(answer);
        return out.error() == 0 ? 0 : failed_status;
    }
    if (options.shard && options.shard_source) {
        // A variable the user may not know they have must not silently change the run.
        report_error("note: running shard " + std::to_string(options.shard->index + 1) + " of " +
                     std::to_string(options.shard->count) + " of the selected tests, as " +
                     *options.shard_source + " ask");
    }
    const Selection selection = select_tests(registry, options);
    if (options.shard_status_file) {
        const std::string& path = *options.shard_status_file;
        const auto touched = process::FileDescriptor::open_for_writing(
            path, process::FileDescriptor::Existing::keep, 0644, "touch " + path);
        if (!touched.ok()) {
            report_error("error: " + touched.error().description);
            return failed_status;
        }
    }
    if (options.mode == RunMode::list) return list_tests(selection, options.format);

    RunPlan plan{selection, extension, program_name(argc, argv), {}, {}, {}};
    if (options.expected_failures_file) {
        auto listed = read_expected_failures(*options.expected_failures_file, registry);
        if (const auto* errors = std::get_if<std::vector<std::string>>(&listed)) {
            for (const std::string& error : *errors) report_error("error: " + error);
            return failed_status;
        }
        plan.expected_failures = std::move(std::get<ExpectedFailures>(listed));
    }
    if (extension.before_run) {
        const Preflight preflight = extension.before_run();
        if (!preflight.note.empty()) report_error(preflight.note);
        if (preflight.error) {
            report_error("error: " + *preflight.error);
            return failed_status;
        }
    }
    if (extension.properties) plan.properties = extension.properties();
    if (extension.label_subject) plan.label_subject = extension.label_subject();
    if (plan.label_subject.empty()) plan.label_subject = plan.suite_name;
    return run_selected(options, std::move(plan));
}

}  // namespace runner
