#include "runner/cli/run_options.h"

#include <string_view>

#include "runner/cli/option_table.h"
#include "runner/cli/value_parsers.h"

namespace runner {
namespace {

OptionError usage_error(std::string message) {
    return OptionError{OptionError::Source::command_line, std::move(message)};
}

OptionError env_error(const std::string& name, const std::string& value, const char* expected) {
    return OptionError{OptionError::Source::environment,
                       name + " is '" + value + "', should be " + expected};
}

const OptionRow* find_option(const std::vector<OptionRow>& table, std::string_view flag) {
    for (const OptionRow& row : table) {
        if (flag == row.name || (!row.alias.empty() && flag == row.alias)) return &row;
    }
    return nullptr;
}

OptionError unknown_option(const std::string& arg, std::string_view flag) {
    std::string message = "unknown option '" + arg + "' (see --help)";
    if (const std::string_view hint = foreign_option_hint(flag); !hint.empty()) {
        message += "; ";
        message.append(hint);
    }
    return usage_error(std::move(message));
}

/// Reads the shard from `total_name` and `index_name`; nullopt when neither is set. One of
/// the two without the other is an error, whichever it is.
std::optional<std::variant<Shard, OptionError>> shard_from(const EnvLookup& env,
                                                           const std::string& total_name,
                                                           const std::string& index_name) {
    const std::optional<std::string> total = env(total_name);
    const std::optional<std::string> index = env(index_name);
    if (!total && !index) return std::nullopt;
    if (!total || !index) {
        const std::string& set = total ? total_name : index_name;
        const std::string& unset = total ? index_name : total_name;
        return OptionError{OptionError::Source::environment,
                           set + " is set but " + unset + " is not: set both, or neither"};
    }
    const std::optional<unsigned> count = parse_positive(*total);
    if (!count) return env_error(total_name, *total, "a positive integer");
    const std::optional<unsigned> position = parse_unsigned(*index);
    if (!position || *position >= *count) {
        return env_error(index_name, *index,
                         ("an integer from 0 to " + total_name + " - 1").c_str());
    }
    return Shard{*position, *count};
}

/// The settings that come from the environment when the command line leaves them open.
std::optional<OptionError> apply_environment(ParseState& state, const EnvLookup& env) {
    RunOptions& options = state.options;
    if (!state.threads_given) {
        if (const std::optional<std::string> value = env("VORL_TEST_THREADS")) {
            const std::optional<unsigned> threads = parse_positive(*value);
            if (!threads) return env_error("VORL_TEST_THREADS", *value, "a positive integer");
            options.threads = *threads;
        }
    }
    if (!state.shard_given) {
        // The general variables first; the GoogleTest spelling only when they are absent.
        std::string total = "TEST_TOTAL_SHARDS";
        std::string index = "TEST_SHARD_INDEX";
        auto shard = shard_from(env, total, index);
        if (!shard) {
            total = "GTEST_TOTAL_SHARDS";
            index = "GTEST_SHARD_INDEX";
            shard = shard_from(env, total, index);
        }
        if (shard) {
            if (const OptionError* error = std::get_if<OptionError>(&*shard)) return *error;
            options.shard = std::get<Shard>(*shard);
            options.shard_source = total + "=" + env(total).value_or("") + " and " + index + "=" +
                                   env(index).value_or("");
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
                                                        const EnvLookup& env, unsigned processors,
                                                        const RunnerExtension& extension) {
    const std::vector<OptionRow> table = option_table(extension);
    ParseState state;
    state.options.threads = processors == 0 ? 1 : processors;
    bool only_filters = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (only_filters || arg.empty() || arg[0] != '-' || arg == "-") {
            state.options.filters.push_back(arg);
            continue;
        }
        if (arg == "--") {
            only_filters = true;
            continue;
        }
        const std::size_t equals = arg.find('=');
        const std::string_view flag = std::string_view(arg).substr(0, equals);
        const OptionRow* row = find_option(table, flag);
        if (row == nullptr) return unknown_option(arg, flag);
        std::string value;
        if (!row->takes_value()) {
            if (equals != std::string::npos) {
                return usage_error("option '" + std::string(flag) + "' takes no value, got '" +
                                   arg + "'");
            }
        } else if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            return usage_error("option '" + std::string(flag) + "' needs a value");
        }
        if (std::optional<std::string> expected = row->apply(state, value)) {
            return usage_error("invalid value '" + value + "' for '" + std::string(flag) +
                               "': " + *expected);
        }
    }
    if (std::optional<OptionError> error = apply_environment(state, env)) return *error;
    return std::move(state.options);
}

}  // namespace runner
