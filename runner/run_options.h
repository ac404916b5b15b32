#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace runner {

/// What the command line asks the runner to do.
enum class RunMode { run, list, help };

/// When the console report is coloured.
enum class ColorChoice { automatic, always, never };

/// One line per test ("pretty") or one character per test ("quiet").
enum class ReportStyle { pretty, quiet };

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
    ReportStyle style = ReportStyle::pretty;
    unsigned threads = 1;
    std::optional<double> timeout_seconds;
    std::string timeout_text;  ///< the timeout as the user wrote it, for messages
    std::vector<std::string> junit_paths;
    std::optional<Shard> shard;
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

/// Reads one environment variable; nullopt when it is not set.
using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;

/// Parses the arguments after the program name, consulting the environment for what the
/// command line leaves open. `processors` is the default thread count (0 counts as 1).
std::variant<RunOptions, OptionError> parse_run_options(std::span<const std::string> args,
                                                        const EnvLookup& env, unsigned processors);

/// The environment of this process, as an EnvLookup.
std::optional<std::string> process_env(const std::string& name);

}  // namespace runner
