#pragma once

#include <span>
#include <string_view>

#include "tests/faults/tool_act.h"

namespace variations {

/// One way in which a tool may differ from the reference while it keeps the contract.
struct Variant {
    std::string_view name;
    std::string_view differs;  ///< what the variant does, for a reader of the table
    faults::Act act;
};

/// Every variant the variant tool knows.
std::span<const Variant> all_variants();

}  // namespace variations
