#include "report/command_line.h"

#include <algorithm>

#include "report/input_error.h"
#include "report/source_link.h"

namespace report {
namespace {

const CommandInfo commands[] = {
    {Command::html, "html", "html RESULTS... -o FILE [--baseline OLD] [--source-url URL]",
     "one self-contained HTML page: a run's tests with their transcripts, or a matrix of tests "
     "by runs in which every cell opens that test's transcript in that run; runs of one label "
     "are one column with each test's history over them, ordered by their start; the shards "
     "of a run are merged as merge does; with exactly two runs, or --baseline, the cells that "
     "newly fail or were fixed stand out"},
    {Command::merge, "merge", "merge SHARDS... -o RESULTS [--junit FILE]",
     "join the shard files of one run into one results file, refusing shards that do not prove "
     "the run complete: a shard missing or given twice, a test in two shards, shards of "
     "different selections or suite revisions, an interrupted shard, a file cut short"},
    {Command::compare, "compare",
     "compare OLD NEW [--format text|markdown|json] "
     "[--allow-different-selection]",
     "put every test into one group: newly failing, fixed, still failing, still passing, added "
     "or gone; exit status 1 when a test newly fails. Refuses a shard, and runs cut from "
     "different selections of tests, unless --allow-different-selection"},
    {Command::summary, "summary", "summary RESULTS... [-o FILE]",
     "Markdown for a CI job's page: a table of each run's counts as the suite's last line gives "
     "them (a shard says which), then the tests that fail the run with the first line of their "
     "messages, within 1 MiB"},
};

const OptionInfo option_infos[] = {
    {"--output",
     "-o",
     "FILE",
     "where to write: required by html and merge; compare and summary write to standard "
     "output without it. Written whole or not at all",
     {Command::html, Command::merge, Command::compare, Command::summary}},
    {"--baseline",
     "",
     "OLD",
     "html: compare every run with the run in the results file OLD, shown first",
     {Command::html}},
    {"--junit",
     "",
     "FILE",
     "merge: also write the merged run's JUnit XML report to FILE",
     {Command::merge}},
    {"--format",
     "",
     "text|markdown|json",
     "compare: the form of the output (default: text)",
     {Command::compare}},
    {"--allow-different-selection",
     "",
     "",
     "compare: compare a shard, or runs cut from different selections of tests, listing first "
     "the tests the newer run left out (gone)",
     {Command::compare}},
    {"--source-url",
     "",
     "URL",
     "html: make each test's FILE:LINE a link to URL followed by FILE#LLINE (e.g. a "
     "repository's address of the suite's files at its revision)",
     {Command::html}},
    {"--help", "-h", "", "show this text", {}},
    {"--version", "", "", "print the program's version", {}},
};

const OptionInfo* find_option(std::string_view word) {
    for (const OptionInfo& option : option_infos) {
        if (word == option.name || (!option.alias.empty() && word == option.alias)) return &option;
    }
    return nullptr;
}

const CommandInfo* find_command(std::string_view word) {
    for (const CommandInfo& command : commands) {
        if (word == command.name) return &command;
    }
    return nullptr;
}

void apply(Request& request, const OptionInfo& option, const std::string& value) {
    if (option.name == "--output") {
        request.output = value;
    } else if (option.name == "--baseline") {
        request.baseline = value;
    } else if (option.name == "--junit") {
        request.junit = value;
    } else if (option.name == "--format") {
        if (value == "text") {
            request.format = CompareFormat::text;
        } else if (value == "markdown") {
            request.format = CompareFormat::markdown;
        } else if (value == "json") {
            request.format = CompareFormat::json;
        } else {
            throw InputError("invalid value '" + value +
                             "' for --format: expected text, markdown or json");
        }
    } else if (option.name == "--allow-different-selection") {
        request.allow_different_selection = true;
    } else if (option.name == "--source-url") {
        if (!is_source_url(value)) {
            throw InputError("invalid value '" + value +
                             "' for --source-url: expected an http:// or https:// address");
        }
        request.source_url = value;
    } else if (option.name == "--help") {
        request.mode = Request::Mode::help;
    } else if (option.name == "--version") {
        request.mode = Request::Mode::version;
    }
}

/// Refuses a request whose files or output do not fit its command.
void check_request(const Request& request, const CommandInfo& command) {
    const std::string usage = " (usage: vorl-suite-report " + command.synopsis + ")";
    if (request.files.empty()) {
        throw InputError(command.name + " needs results files" + usage);
    }
    switch (command.command) {
        case Command::html:
        case Command::merge:
            if (request.output.empty()) throw InputError(command.name + " needs -o FILE" + usage);
            return;
        case Command::compare:
            if (request.files.size() != 2) {
                throw InputError("compare takes two results files, OLD and NEW" + usage);
            }
            return;
        case Command::summary:
            return;
    }
}

}  // namespace

bool OptionInfo::serves(Command command) const {
    return commands.empty() ||
           std::find(commands.begin(), commands.end(), command) != commands.end();
}

std::span<const CommandInfo> command_table() {
    return commands;
}

std::span<const OptionInfo> option_table() {
    return option_infos;
}

Request parse_command_line(const std::vector<std::string>& args) {
    Request request;
    const CommandInfo* command = nullptr;
    std::vector<const OptionInfo*> given;
    bool options_ended = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (!options_ended && word == "--") {
            options_ended = true;
            continue;
        }
        if (!options_ended && word == "--bash-completion") {
            request.mode = Request::Mode::completion;
            return request;
        }
        if (options_ended || !word.starts_with('-') || word == "-") {
            if (command == nullptr) {
                command = find_command(word);
                if (command == nullptr) {
                    throw InputError("unknown command '" + word +
                                     "': expected html, merge, compare or summary");
                }
                request.command = command->command;
            } else {
                request.files.push_back(word);
            }
            continue;
        }
        const std::size_t equals = word.find('=');
        const std::string name = word.substr(0, equals);
        const OptionInfo* option = find_option(name);
        if (option == nullptr) throw InputError("unknown option '" + name + "'");
        given.push_back(option);
        std::string value;
        if (!option->value_name.empty()) {
            if (equals != std::string::npos) {
                value = word.substr(equals + 1);
            } else if (i + 1 < args.size()) {
                value = args[++i];
            }
            if (value.empty())
                throw InputError(name + " needs a value (" + option->value_name + ")");
        } else if (equals != std::string::npos) {
            throw InputError(name + " takes no value");
        }
        apply(request, *option, value);
        if (request.mode != Request::Mode::run) return request;
    }
    if (command == nullptr) {
        throw InputError(
            "no command: expected html, merge, compare or summary "
            "(vorl-suite-report --help tells more)");
    }
    for (const OptionInfo* option : given) {
        if (!option->serves(command->command)) {
            throw InputError(option->name + " is not an option of " + command->name);
        }
    }
    check_request(request, *command);
    return request;
}

}  // namespace report
