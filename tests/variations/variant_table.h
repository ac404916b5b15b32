#pragma once

#include <span>
#include <string_view>

#include "tests/wrappers/tool_act.h"

namespace variations {

/// One way in which a tool may differ from the reference while it keeps the contract.
using Variant = wrappers::NamedAct;

/// Every variant the variant tool knows.
std::span<const Variant> all_variants();

}  // namespace variations
