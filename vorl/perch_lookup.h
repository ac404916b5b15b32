#pragma once

#include <string>
#include <vector>

#include "vorl/body_spool.h"
#include "vorl/command_line.h"
#include "vorl/perch_record.h"
#include "vorl/registry.h"

namespace vorl {

/// Throws the failure ToolError "NO_PERCH:ID" unless the perch exists (and a ToolError naming
/// the path when that cannot be seen).
void require_perch(const Registry& registry, const std::string& id);

/// The explicit id at `index` of the invocation when given, else the caller's own perch
/// resolved from the session (failing with a hint naming `explicit_form`).
std::string own_perch_id(const Registry& registry, const Invocation& invocation, std::size_t index,
                         const std::string& explicit_form);

/// Stores a message from `from` for `target`; throws "NO_PERCH:TARGET" when there is no such
/// perch.
void deliver_to(const Registry& registry, const std::string& target, const std::string& from,
                const BodySpool& body, bool deferred);

/// Reads the record of an existing perch; throws a failure ToolError when it is unreadable.
PerchRecord require_record(const Registry& registry, const std::string& id);

/// Writes each problem of a registry load to standard error as "vorl: skipping perch ...".
void report_skipped_perches(const std::vector<std::string>& problems);

}  // namespace vorl
