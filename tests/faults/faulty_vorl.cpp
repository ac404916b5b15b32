// A vorl that breaks one rule at a time. VORL_FAULT names the fault; every invocation the fault
// does not touch is handed to the reference vorl unchanged. The suite passes the variable
// through to the tool untouched, so one build of the suite can be run against every fault.

#include "tests/faults/fault_table.h"
#include "tests/wrappers/wrapper_main.h"

int main(int argc, char** argv) {
    return wrappers::wrapper_main(
        argc, argv, "faulty vorl", "VORL_FAULT",
        [](std::string_view name) { return wrappers::find_act(faults::all_faults(), name); });
}
