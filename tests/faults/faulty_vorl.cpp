// A vorl that breaks one rule at a time. VORL_FAULT names the fault; every invocation the fault
// does not touch is handed to the reference vorl unchanged (exec, same process). The suite
// passes the variable through to the tool untouched, so one build of the suite can be run
// against every fault.

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tests/faults/fault_table.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (const char* name = std::getenv("VORL_FAULT")) {
        const faults::Fault* fault = faults::find_fault(name);
        if (fault == nullptr) {
            std::string message = std::string("faulty vorl: unknown fault ") + name + "\n";
            (void)!write(2, message.data(), message.size());
            return 70;
        }
        if (std::optional<int> code = fault->act(args)) return *code;
    }
    execv(REFERENCE_VORL, argv);
    std::string message = std::string("faulty vorl: cannot run ") + REFERENCE_VORL + "\n";
    (void)!write(2, message.data(), message.size());
    return 71;
}
