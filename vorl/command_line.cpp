#include "vorl/command_line.h"

#include <array>
#include <cstdlib>
#include <string_view>

#include "vorl/perch_id.h"
#include "vorl/tool_error.h"

namespace vorl {

namespace {

/// Which options a command accepts and how many positional ids.
struct Grammar {
    std::string_view words;  ///< the command as typed, e.g. "live commune"
    Command command;
    std::size_t min_ids;
    std::size_t max_ids;
    std::string_view options;  ///< space-separated long options it accepts
    std::string_view usage;
};

constexpr std::array grammars{
    Grammar{"list", Command::list, 0, 0, "", "vorl list"},
    Grammar{"setup", Command::setup, 1, 1, "", "vorl setup ID"},
    Grammar{"stop", Command::stop, 0, 1, "--all", "vorl stop ID | vorl stop --all"},
    Grammar{"deliver", Command::deliver, 1, 2, "", "vorl deliver TARGET [FROM] < BODY"},
    Grammar{"send", Command::send, 1, 2, "--deferred",
            "vorl send TARGET [FROM] [--deferred] < BODY"},
    Grammar{"poll", Command::poll, 1, 1, "--setup --timeout",
            "vorl poll ID [--setup] [--timeout SECONDS]"},
    Grammar{"reply", Command::reply, 1, 2, "", "vorl reply TARGET [MY_ID] < BODY"},
    Grammar{"session-resume", Command::session_resume, 0, 0, "", "vorl session-resume"},
    Grammar{"cleanup-session", Command::cleanup_session, 0, 0, "", "vorl cleanup-session"},
    Grammar{"reboot", Command::reboot, 0, 1, "", "vorl reboot [ID]"},
    Grammar{"live signoff", Command::live_signoff, 0, 2, "", "vorl live signoff [ID] [true|false]"},
    Grammar{"live commune", Command::live_commune, 0, 1, "", "vorl live commune [ID] < BODY"},
    Grammar{"live psyche-download", Command::live_psyche_download, 0, 1, "",
            "vorl live psyche-download [ID]"},
};

[[noreturn]] void usage_error(std::string_view usage, const std::string& problem) {
    throw ToolError{ExitCode::usage, "Usage: " + std::string(usage) + "\n" + problem +
                                         "\n(run \"vorl --help\" for every command)"};
}

bool accepts(const Grammar& grammar, std::string_view option) {
    std::string_view rest = grammar.options;
    while (!rest.empty()) {
        const std::size_t space = rest.find(' ');
        if (rest.substr(0, space) == option) return true;
        rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
    }
    return false;
}

double parse_timeout(const Grammar& grammar, const std::string& text) {
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(seconds >= 0) || seconds > 1e9) {
        usage_error(grammar.usage, "--timeout needs a number of seconds, got \"" + text + "\"");
    }
    return seconds;
}

const Grammar* find_grammar(const std::vector<std::string>& args, std::size_t& consumed) {
    const std::string& first = args[0];
    if (first == "live") {
        if (args.size() < 2) {
            usage_error("vorl live signoff|commune|psyche-download ...", "missing live command");
        }
        consumed = 2;
        const std::string words = "live " + args[1];
        for (const Grammar& grammar : grammars) {
            if (grammar.words == words) return &grammar;
        }
        usage_error("vorl live signoff|commune|psyche-download ...",
                    "unknown live command \"" + args[1] + "\"");
    }
    consumed = 1;
    for (const Grammar& grammar : grammars) {
        if (grammar.words == first) return &grammar;
    }
    return nullptr;
}

}  // namespace

Invocation parse_command_line(const std::vector<std::string>& args) {
    Invocation invocation;
    if (args.empty()) usage_error("vorl COMMAND [ARGS]...", "missing command");
    const std::string& first = args[0];
    if (first == "help" || first == "--help" || first == "-h") return invocation;
    std::size_t consumed = 0;
    const Grammar* grammar = find_grammar(args, consumed);
    if (!grammar) usage_error("vorl COMMAND [ARGS]...", "unknown command \"" + first + "\"");
    invocation.command = grammar->command;

    std::vector<std::string> positionals;
    for (std::size_t i = consumed; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") return Invocation{};
        if (!arg.starts_with("--")) {
            positionals.push_back(arg);
            continue;
        }
        const std::size_t equals = arg.find('=');
        const std::string option = arg.substr(0, equals);
        if (!accepts(*grammar, option))
            usage_error(grammar->usage, "unknown option \"" + arg + "\"");
        if (option == "--timeout") {
            if (equals != std::string::npos) {
                invocation.timeout_seconds = parse_timeout(*grammar, arg.substr(equals + 1));
            } else if (i + 1 < args.size()) {
                invocation.timeout_seconds = parse_timeout(*grammar, args[++i]);
            } else {
                usage_error(grammar->usage, "--timeout needs a number of seconds");
            }
            continue;
        }
        if (equals != std::string::npos) usage_error(grammar->usage, arg + " takes no value");
        invocation.all = invocation.all || option == "--all";
        invocation.deferred = invocation.deferred || option == "--deferred";
        invocation.setup = invocation.setup || option == "--setup";
    }

    // "live signoff true" is the flag of the caller's own perch, never a perch named "true".
    if (grammar->command == Command::live_signoff && !positionals.empty() &&
        (positionals.back() == "true" || positionals.back() == "false")) {
        invocation.signed_off = positionals.back() == "true";
        positionals.pop_back();
    } else if (grammar->command == Command::live_signoff && positionals.size() == 2) {
        usage_error(grammar->usage, "the last argument must be true or false");
    }

    if (positionals.size() < grammar->min_ids) usage_error(grammar->usage, "missing argument");
    if (positionals.size() > grammar->max_ids) {
        usage_error(grammar->usage,
                    "unexpected argument \"" + positionals[grammar->max_ids] + "\"");
    }
    if (grammar->command == Command::stop && invocation.all == !positionals.empty()) {
        usage_error(grammar->usage, "give either one ID or --all");
    }
    for (const std::string& id : positionals) require_valid_perch_id(id);
    invocation.ids = std::move(positionals);
    return invocation;
}

}  // namespace vorl
