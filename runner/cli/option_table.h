#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/cli/run_options.h"
#include "runner/runner_extension.h"

namespace runner {

/// What parsing the command line has gathered so far.
struct ParseState {
    RunOptions options;
    bool threads_given = false;
    bool shard_given = false;
};

/// One option of the command line, as the parser, --help and the error messages know it.
struct OptionRow {
    std::string name;        ///< e.g. "--test-threads"
    std::string alias;       ///< a short spelling such as "-q", or empty
    std::string value_name;  ///< e.g. "N"; empty for a switch
    std::string help;
    /// Takes the value (empty for a switch): nullopt when usable, else what was expected.
    std::function<std::optional<std::string>(ParseState& state, const std::string& value)> apply;
    /// Left out of --help and of the completion script: for the build, not for users.
    bool hidden = false;

    bool takes_value() const { return !value_name.empty(); }
};

/// Every option: the runner's own, then those of `extension`, --version when the extension
/// has a version, --help, and last the hidden --bash-completion.
std::vector<OptionRow> option_table(const RunnerExtension& extension);

/// For an option that other test runners have and this one does not, a sentence naming the
/// equivalent here; empty for any other flag.
std::string_view foreign_option_hint(std::string_view flag);

}  // namespace runner
