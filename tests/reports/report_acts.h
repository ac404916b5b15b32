#pragma once

#include <span>
#include <string_view>

#include "tests/faults/tool_act.h"

namespace reports {

/// One way of acting that a report must tell truly.
struct ReportAct {
    std::string_view name;
    std::string_view does;  ///< what the act does, for a reader of the table
    faults::Act act;
};

/// Every act the reporting tool knows. Acts that keep a mark between runs keep it in the folder
/// VORL_REPORT_DIR names.
std::span<const ReportAct> all_report_acts();

}  // namespace reports
