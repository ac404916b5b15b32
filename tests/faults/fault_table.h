#pragma once

#include <span>
#include <string_view>

#include "tests/wrappers/tool_act.h"

namespace faults {

/// One deliberate break of the tool's contract.
using Fault = wrappers::NamedAct;

/// Every fault the faulty tool knows.
std::span<const Fault> all_faults();

}  // namespace faults
