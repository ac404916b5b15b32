#pragma once

#include <span>
#include <string_view>

#include "tests/wrappers/tool_act.h"

namespace lifecycle {

/// One thing a tool may do to the machine it runs on besides its work, named by VORL_HOSTILE.
using HostileBehaviour = wrappers::NamedAct;

/// Every behaviour the hostile tool knows.
std::span<const HostileBehaviour> all_hostile_behaviours();

}  // namespace lifecycle
