// A vorl whose acts the report table reads about. VORL_REPORT_ACT names the act; every
// invocation the act does not touch is handed to the reference vorl unchanged.

#include "tests/faults/wrapper_main.h"
#include "tests/reports/report_acts.h"

int main(int argc, char** argv) {
    return faults::wrapper_main(
        argc, argv, "reporting vorl", "VORL_REPORT_ACT",
        [](std::string_view name) { return faults::find_act(reports::all_report_acts(), name); });
}
