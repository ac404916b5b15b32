#pragma once

#include <span>
#include <string>
#include <vector>

namespace report {

/// The program's commands.
enum class Command { html, merge, compare, summary };

/// The forms compare writes.
enum class CompareFormat { text, markdown, json };

/// What the command line asks for.
struct Request {
    enum class Mode { run, help, version, completion };
    Mode mode = Mode::run;
    Command command = Command::html;
    std::vector<std::string> files;  ///< the results files, in the order given
    std::string output;              ///< -o; empty: standard output
    std::string junit;               ///< merge --junit; empty: none
    std::string baseline;            ///< html --baseline; empty: none
    CompareFormat format = CompareFormat::text;
    bool allow_different_selection = false;  ///< compare --allow-different-selection
    std::string source_url;                  ///< html --source-url; empty: no links
};

/// One option, as parsing, --help and the completion script know it.
struct OptionInfo {
    std::string name;        ///< e.g. "--output"
    std::string alias;       ///< e.g. "-o", or empty
    std::string value_name;  ///< e.g. "FILE", "text|markdown|json"; empty for a switch
    std::string help;
    std::vector<Command> commands;  ///< the commands that take it; all when empty

    /// Whether `command` takes the option.
    bool serves(Command command) const;
};

/// One command, as parsing, --help and the completion script know it.
struct CommandInfo {
    Command command;
    std::string name;      ///< e.g. "merge"
    std::string synopsis;  ///< e.g. "merge SHARDS... -o RESULTS [--junit FILE]"
    std::string help;
};

/// Every command and every option, in the order --help gives them.
std::span<const CommandInfo> command_table();
std::span<const OptionInfo> option_table();

/// Reads the arguments after the program's name. Throws InputError with a one-line message
/// naming the word it could not use.
Request parse_command_line(const std::vector<std::string>& args);

}  // namespace report
