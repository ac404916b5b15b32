#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vorl {

/// The commands of the tool.
enum class Command {
    help,
    list,
    setup,
    stop,
    deliver,
    send,
    poll,
    reply,
    session_resume,
    cleanup_session,
    reboot,
    live_signoff,
    live_commune,
    live_psyche_download,
};

/// One parsed command line. `ids` holds the positional ids in command-line order, each one
/// already checked by is_valid_perch_id; an optional id that was left out is simply absent.
struct Invocation {
    Command command = Command::help;
    std::vector<std::string> ids;
    bool all = false;                       ///< stop --all
    bool deferred = false;                  ///< send --deferred
    bool setup = false;                     ///< poll --setup
    std::optional<double> timeout_seconds;  ///< poll --timeout
    bool signed_off = true;                 ///< live signoff [true|false]
};

/// Parses the arguments after the program name. A malformed command line throws the usage
/// ToolError whose text starts with "Usage: "; an invalid id throws "invalid perch id: ...".
/// A command that may resolve the caller's perch is never a usage error for leaving it out.
Invocation parse_command_line(const std::vector<std::string>& args);

}  // namespace vorl
