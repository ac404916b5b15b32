/*
 * Applies the act named by an environment variable, then becomes the reference tool unless the act
 * returned an exit code. An unknown name is reported, not run as the reference.
 */
#include "tests/faults/wrapper_main.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/faults/tool_io.h"

namespace faults {

int wrapper_main(int argc, char** argv, std::string_view tool, const char* variable, FindAct find) {
    const Args args(argv + 1, argv + argc);
    const char* name = std::getenv(variable);
    if (name != nullptr && *name != '\0') {
        const Act act = find(name);
        if (act == nullptr) {
            return say("", std::string(tool) + ": unknown " + variable + " " + name + "\n", 70);
        }
        if (std::optional<int> code = act(args)) return *code;
    }
    // On success execv never returns, so the next line runs only on failure.
    execv(REFERENCE_VORL, argv);
    return say("", std::string(tool) + ": cannot run " REFERENCE_VORL "\n", 71);
}

}  // namespace faults
