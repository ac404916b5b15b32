// A vorl whose acts the report table reads about. VORL_REPORT_ACT names the act; every
// invocation the act does not touch is handed to the reference vorl unchanged.

#include "tests/report_agreement/report_acts.h"
#include "tests/wrappers/wrapper_main.h"

int main(int argc, char** argv) {
    return wrappers::wrapper_main(
        argc, argv, "reporting vorl", "VORL_REPORT_ACT",
        [](std::string_view name) { return wrappers::find_act(reports::all_report_acts(), name); });
}
