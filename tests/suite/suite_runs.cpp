/*
 * Runs a shell command inside a chosen folder and hands back its output, turning a failed run into
 * an exception.
 */
#include "tests/suite/suite_runs.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

#include "suite/fixture/tool_command.h"
#include "text/shell_quote.h"

namespace suite_tests {

fixture::ToolOutput shell(const std::string& folder, const std::string& command) {
    fixture::ToolCommand run("/bin/sh");
    // Quoting keeps a folder with spaces one word for cd.
    run.add_arg("-c").add_arg("cd " + text::shell_quote(folder) + " && " + command);
    auto result = std::move(run).run();
    if (!result.ok()) throw std::runtime_error(result.error().description);
    return std::move(result).value();
}

}  // namespace suite_tests
