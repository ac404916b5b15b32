// A vorl that does what the reference does, and one hostile thing to the machine besides:
// VORL_HOSTILE names it (hostile_behaviours.cpp); the suite passes the variable through to the
// tool untouched, so one build of the suite meets every behaviour. Without the variable it is
// the reference tool.

#include "tests/lifecycle/hostile_behaviours.h"
#include "tests/wrappers/wrapper_main.h"

int main(int argc, char** argv) {
    return wrappers::wrapper_main(
        argc, argv, "hostile vorl", "VORL_HOSTILE", [](std::string_view name) {
            return wrappers::find_act(lifecycle::all_hostile_behaviours(), name);
        });
}
