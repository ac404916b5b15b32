#pragma once

#include <span>
#include <string_view>

#include "tests/wrappers/tool_act.h"

namespace reports {

/// One way of acting that a report must tell truly.
using ReportAct = wrappers::NamedAct;

/// Every act the reporting tool knows. Acts that keep a mark between runs keep it in the folder
/// VORL_REPORT_DIR names.
std::span<const ReportAct> all_report_acts();

}  // namespace reports
