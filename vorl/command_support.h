#pragma once

#include <string>

#include "vorl/command_line.h"
#include "vorl/message.h"
#include "vorl/perch_record.h"
#include "vorl/registry.h"

namespace vorl {

/// A fresh "listener" record for `id` owned by process `pid`, stamped now, in the current
/// session (VORL_SESSION_ID, or "").
PerchRecord new_listener_record(const std::string& id, long pid);

/// "ID state=STATE pid=PID session=SESSION started=STARTED" and a line feed.
std::string describe_perch(const PerchRecord& record);

/// Throws the failure ToolError "NO_PERCH:ID" unless the perch exists.
void require_perch(const Registry& registry, const std::string& id);

/// The explicit id at `index` of the invocation when given, else the caller's own perch
/// resolved from the session (failing with a hint naming `explicit_form`).
std::string own_perch_id(const Registry& registry, const Invocation& invocation, std::size_t index,
                         const std::string& explicit_form);

/// Stores `message` for `target`; throws "NO_PERCH:TARGET" when there is no such perch.
void deliver_to(const Registry& registry, const std::string& target, const Message& message);

/// Reads the record of an existing perch; throws a failure ToolError when it is unreadable.
PerchRecord require_record(const Registry& registry, const std::string& id);

}  // namespace vorl
