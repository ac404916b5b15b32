#pragma once

#include <span>
#include <string_view>

#include "tests/faults/tool_act.h"

namespace faults {

/// One deliberate break of the tool's contract.
struct Fault {
    std::string_view name;
    std::string_view breaks;  ///< what the fault does, for a reader of the table
    Act act;
};

/// Every fault the faulty tool knows.
std::span<const Fault> all_faults();

}  // namespace faults
