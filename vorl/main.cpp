/*
 * Parses the arguments, runs the command and makes its result, or the exception that ended it, the
 * exit code.
 */
#include <string>
#include <vector>

#include "vorl/command_line.h"
#include "vorl/commands.h"
#include "vorl/console.h"
#include "vorl/host.h"
#include "vorl/tool_error.h"

int main(int argc, char** argv) {
    vorl::prepare_process();
    try {
        const std::vector<std::string> args = vorl::command_line_arguments(argc, argv);
        return static_cast<int>(vorl::run_command(vorl::parse_command_line(args)));
    } catch (const vorl::ToolError& error) {
        // Caught ahead of std::exception so that the error's own exit code is kept.
        vorl::note(error.message);
        return static_cast<int>(error.code);
    } catch (const std::exception& error) {
        vorl::note(std::string("vorl: ") + error.what());
        return static_cast<int>(vorl::ExitCode::failure);
    }
}
