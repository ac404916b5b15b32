#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "runner/runner_extension.h"

namespace runner {

/// What the command line asks the runner to do.
enum class RunMode { run, list, help, version, completion };

/// When the console report is coloured.
enum class ColorChoice { automatic, always, never };

/// The report on standard output: a line per test ("pretty"), a character per test
/// ("terse"), or one JSON object per event ("json").
enum class ReportFormat { pretty, terse, json };

/// What a run that selects no test amounts to.
enum class NoTestsChoice { pass, warn, fail };

/// One part of a sharded run: the tests whose position among the selected ones is `index`
/// modulo `count` (0-based index).
struct Shard {
    unsigned index = 0;
    unsigned count = 1;
};

/// The runner's settings after the command line and the environment were read.
struct RunOptions {
    RunMode mode = RunMode::run;
    std::vector<std::string> filters;
    std::vector<std::string> skips;
    bool exact = false;
    bool capture = true;
    ColorChoice color = ColorChoice::automatic;
    ReportFormat format = ReportFormat::pretty;
    bool report_time = false;
    bool show_output = false;
    unsigned threads = 1;
    std::optional<double> timeout_seconds;
    std::string timeout_text;  ///< the timeout as the user wrote it, for messages
    double slow_seconds = 60;
    std::string slow_text = "60";  ///< the slow-test threshold as the user wrote it
    unsigned retries = 0;
    unsigned repeat = 1;
    bool shuffle = false;
    std::optional<std::uint32_t> shuffle_seed;  ///< none with --shuffle: the runner picks one
    bool fail_fast = false;
    NoTestsChoice no_tests = NoTestsChoice::pass;
    std::vector<std::string> junit_paths;
    std::vector<std::string> json_paths;  ///< results files
    std::optional<std::string> label;     ///< the run's name; none: the default label
    std::optional<std::string> expected_failures_file;
    std::optional<std::string> write_expected_failures_file;
    std::optional<Shard> shard;
    /// The variables the shard came from, e.g. "GTEST_TOTAL_SHARDS=3 and GTEST_SHARD_INDEX=1";
    /// none when it came from --shard or there is none.
    std::optional<std::string> shard_source;
    std::optional<std::string> shard_status_file;
};

/// A setting the runner cannot use: on the command line (a usage error) or in the
/// environment (a fatal error of the runner). The message names the flag or variable and
/// the value.
struct OptionError {
    enum class Source { command_line, environment };
    Source source;
    std::string message;
};

/// Reads one environment variable; nullopt when it is not set. The program passes
/// process::environment_variable, the tests a table of their own.
using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;

/// Parses the arguments after the program name, consulting the environment for what the
/// command line leaves open. `processors` is the default thread count (0 counts as 1).
/// `extension` adds the program's own options (their values go to their apply functions) and
/// --version when it has a version.
std::variant<RunOptions, OptionError> parse_run_options(std::span<const std::string> args,
                                                        const EnvLookup& env, unsigned processors,
                                                        const RunnerExtension& extension = {});

}  // namespace runner
