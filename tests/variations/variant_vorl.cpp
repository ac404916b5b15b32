// A vorl that differs from the reference in one allowed way at a time. VORL_VARIANT names the
// variant; every invocation the variant does not touch is handed to the reference vorl
// unchanged. The suite passes the variable through to the tool untouched.

#include "tests/variations/variant_table.h"
#include "tests/wrappers/wrapper_main.h"

int main(int argc, char** argv) {
    return wrappers::wrapper_main(
        argc, argv, "variant vorl", "VORL_VARIANT",
        [](std::string_view name) { return wrappers::find_act(variations::all_variants(), name); });
}
