#pragma once

#include <string>

#include "vorl/perch_record.h"
#include "vorl/registry.h"

namespace vorl {

/// The caller's perch: the one perch whose record has session_id equal to VORL_SESSION_ID.
/// When the variable is unset or empty, or not exactly one perch matches, throws the failure
/// ToolError "Could not determine your perch ..." ending with `explicit_form`, the command
/// line that names the perch instead (for example "vorl send TARGET FROM").
std::string resolve_own_perch(const Registry& registry, const std::string& explicit_form);

/// VORL_SESSION_ID, or "" when it is unset.
std::string current_session_id();

/// A fresh "listener" record for `id` owned by process `pid`, stamped now, in the current
/// session (VORL_SESSION_ID, or "").
PerchRecord new_listener_record(const std::string& id, long pid);

}  // namespace vorl
