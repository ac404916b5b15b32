#include "runner/run_options.h"

#include <cstdlib>
#include <limits>
#include <string_view>

namespace runner {
namespace {

/// A decimal number of digits only (no sign, no spaces), at most UINT_MAX.
std::optional<unsigned> parse_unsigned(std::string_view text) {
    if (text.empty() || text.size() > 10) return std::nullopt;
    unsigned long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > std::numeric_limits<unsigned>::max()) return std::nullopt;
    return static_cast<unsigned>(value);
}

std::optional<unsigned> parse_positive(std::string_view text) {
    const std::optional<unsigned> value = parse_unsigned(text);
    if (!value || *value == 0) return std::nullopt;
    return value;
}

/// Seconds written as digits with an optional fraction ("2", "0.5"), greater than zero.
std::optional<double> parse_seconds(std::string_view text) {
    const std::size_t dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    const std::string_view fraction = dot == std::string_view::npos ? "0" : text.substr(dot + 1);
    if (whole.empty() || whole.size() > 7 || fraction.empty() || fraction.size() > 9) {
        return std::nullopt;
    }
    if (!parse_unsigned(whole) || !parse_unsigned(fraction)) return std::nullopt;
    const double seconds = std::strtod(std::string(text).c_str(), nullptr);
    if (!(seconds > 0)) return std::nullopt;
    return seconds;
}

/// "K/N" with 1 <= K <= N, as a 0-based shard.
std::optional<Shard> parse_shard(std::string_view text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::optional<unsigned> k = parse_positive(text.substr(0, slash));
    const std::optional<unsigned> n = parse_positive(text.substr(slash + 1));
    if (!k || !n || *k > *n) return std::nullopt;
    return Shard{*k - 1, *n};
}

std::optional<ColorChoice> parse_color(std::string_view text) {
    if (text == "auto") return ColorChoice::automatic;
    if (text == "always") return ColorChoice::always;
    if (text == "never") return ColorChoice::never;
    return std::nullopt;
}

OptionError usage_error(std::string message) {
    return OptionError{OptionError::Source::command_line, std::move(message)};
}

OptionError env_error(const std::string& name, const std::string& value, const char* expected) {
    return OptionError{OptionError::Source::environment,
                       name + " is '" + value + "', should be " + expected};
}

OptionError bad_value(std::string_view flag, std::string_view value, const char* expected) {
    std::string message = "invalid value '";
    message.append(value);
    message += "' for '";
    message.append(flag);
    message += "': expected ";
    message += expected;
    return usage_error(std::move(message));
}

/// Applies one option that takes a value; nullopt when it was usable.
std::optional<OptionError> apply_value(RunOptions& options, std::string_view flag,
                                       const std::string& value, bool& threads_given,
                                       bool& shard_given) {
    if (flag == "--test-threads") {
        const std::optional<unsigned> threads = parse_positive(value);
        if (!threads) return bad_value(flag, value, "a positive integer");
        options.threads = *threads;
        threads_given = true;
    } else if (flag == "--skip") {
        options.skips.push_back(value);
    } else if (flag == "--color") {
        const std::optional<ColorChoice> color = parse_color(value);
        if (!color) return bad_value(flag, value, "auto, always or never");
        options.color = *color;
    } else if (flag == "--junit") {
        if (value.empty()) return bad_value(flag, value, "a file path");
        options.junit_paths.push_back(value);
    } else if (flag == "--shard") {
        const std::optional<Shard> shard = parse_shard(value);
        if (!shard) return bad_value(flag, value, "K/N with 1 <= K <= N");
        options.shard = shard;
        shard_given = true;
    } else {  // --timeout
        const std::optional<double> seconds = parse_seconds(value);
        if (!seconds) return bad_value(flag, value, "a positive number of seconds");
        options.timeout_seconds = seconds;
        options.timeout_text = value;
    }
    return std::nullopt;
}

bool takes_value(std::string_view flag) {
    return flag == "--test-threads" || flag == "--skip" || flag == "--color" || flag == "--junit" ||
           flag == "--shard" || flag == "--timeout";
}

/// Applies a switch without a value; false when `flag` is not one.
bool apply_switch(RunOptions& options, std::string_view flag) {
    if (flag == "--exact") {
        options.exact = true;
    } else if (flag == "--nocapture") {
        options.capture = false;
    } else if (flag == "--list") {
        if (options.mode != RunMode::help) options.mode = RunMode::list;
    } else if (flag == "--help" || flag == "-h") {
        options.mode = RunMode::help;
    } else if (flag == "--quiet" || flag == "-q") {
        options.style = ReportStyle::quiet;
    } else {
        return false;
    }
    return true;
}

/// The settings that come from the environment when the command line leaves them open.
std::optional<OptionError> apply_environment(RunOptions& options, const EnvLookup& env,
                                             bool threads_given, bool shard_given) {
    if (!threads_given) {
        if (const std::optional<std::string> value = env("VORL_TEST_THREADS")) {
            const std::optional<unsigned> threads = parse_positive(*value);
            if (!threads) return env_error("VORL_TEST_THREADS", *value, "a positive integer");
            options.threads = *threads;
        }
    }
    if (!shard_given) {
        if (const std::optional<std::string> total = env("TEST_TOTAL_SHARDS")) {
            const std::optional<unsigned> count = parse_positive(*total);
            if (!count) return env_error("TEST_TOTAL_SHARDS", *total, "a positive integer");
            const std::string index = env("TEST_SHARD_INDEX").value_or("");
            const std::optional<unsigned> position = parse_unsigned(index);
            if (!position || *position >= *count) {
                return env_error("TEST_SHARD_INDEX", index,
                                 "an integer from 0 to TEST_TOTAL_SHARDS - 1");
            }
            options.shard = Shard{*position, *count};
        }
    }
    if (std::optional<std::string> status = env("TEST_SHARD_STATUS_FILE");
        status && !status->empty()) {
        options.shard_status_file = std::move(status);
    }
    if (std::optional<std::string> xml = env("XML_OUTPUT_FILE"); xml && !xml->empty()) {
        options.junit_paths.push_back(std::move(*xml));
    }
    return std::nullopt;
}

}  // namespace

std::variant<RunOptions, OptionError> parse_run_options(std::span<const std::string> args,
                                                        const EnvLookup& env, unsigned processors) {
    RunOptions options;
    options.threads = processors == 0 ? 1 : processors;
    bool threads_given = false;
    bool shard_given = false;
    bool only_filters = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (only_filters || arg.empty() || arg[0] != '-' || arg == "-") {
            options.filters.push_back(arg);
            continue;
        }
        if (arg == "--") {
            only_filters = true;
            continue;
        }
        const std::size_t equals = arg.find('=');
        const std::string_view flag = std::string_view(arg).substr(0, equals);
        if (takes_value(flag)) {
            std::string value;
            if (equals != std::string::npos) {
                value = arg.substr(equals + 1);
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                return usage_error("option '" + std::string(flag) + "' needs a value");
            }
            if (std::optional<OptionError> error =
                    apply_value(options, flag, value, threads_given, shard_given)) {
                return *error;
            }
        } else if (equals != std::string::npos && apply_switch(options, flag)) {
            return usage_error("option '" + std::string(flag) + "' takes no value, got '" + arg +
                               "'");
        } else if (!apply_switch(options, flag)) {
            return usage_error("unknown option '" + arg + "' (see --help)");
        }
    }
    if (std::optional<OptionError> error =
            apply_environment(options, env, threads_given, shard_given)) {
        return *error;
    }
    return options;
}

std::optional<std::string> process_env(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

}  // namespace runner
