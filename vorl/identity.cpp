#include "vorl/identity.h"

#include "vorl/host.h"
#include "vorl/tool_error.h"

namespace vorl {

std::string current_session_id() {
    return environment_variable("VORL_SESSION_ID").value_or("");
}

PerchRecord new_listener_record(const std::string& id, long pid) {
    PerchRecord record;
    record.vorl_id = id;
    record.pid = pid;
    record.started = utc_timestamp_now();
    record.session_id = current_session_id();
    return record;
}

std::string resolve_own_perch(const Registry& registry, const std::string& explicit_form) {
    const std::string session = current_session_id();
    std::string reason;
    if (session.empty()) {
        reason = "VORL_SESSION_ID is not set";
    } else {
        const LoadedRecords loaded = registry.load_records();
        std::string match;
        int matches = 0;
        for (const PerchRecord& record : loaded.records) {
            if (record.session_id == session) {
                match = record.vorl_id;
                ++matches;
            }
        }
        if (matches == 1) return match;
        reason = matches == 0
                     ? "no perch belongs to session \"" + session + "\""
                     : std::to_string(matches) + " perches belong to session \"" + session + "\"";
    }
    throw ToolError{ExitCode::failure, "Could not determine your perch (" + reason +
                                           "); name it explicitly: " + explicit_form};
}

}  // namespace vorl
