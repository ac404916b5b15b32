#include "tests/wrappers/wrapper_main.h"

#include <cstdlib>
#include <string>

#include "tests/wrappers/tool_io.h"
#include "tests/wrappers/tool_log.h"

namespace wrappers {
namespace {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

}  // namespace

int wrapper_main(int argc, char** argv, std::string_view tool, const char* variable, FindAct find) {
    const Args args(argv + 1, argv + argc);
    log_line(std::string(kRanLine) + env("HOME") + "\n");
    const std::string name = env(variable);
    if (!name.empty()) {
        const Act act = find(name);
        if (act == nullptr) {
            const std::string problem =
                std::string(tool) + ": unknown " + variable + " " + name + "\n";
            log_line(problem);
            return say("", problem, 70);
        }
        if (std::optional<int> code = act(args)) return *code;
    }
    become_reference(argv);
}

}  // namespace wrappers
