#include "vorl/command_support.h"

#include "vorl/identity.h"
#include "vorl/inbox.h"
#include "vorl/tool_error.h"

namespace vorl {

PerchRecord new_listener_record(const std::string& id, long pid) {
    PerchRecord record;
    record.vorl_id = id;
    record.pid = pid;
    record.started = utc_timestamp_now();
    record.session_id = current_session_id();
    return record;
}

std::string describe_perch(const PerchRecord& record) {
    return record.vorl_id + " state=" + record.state + " pid=" + std::to_string(record.pid) +
           " session=" + record.session_id + " started=" + record.started + "\n";
}

void require_perch(const Registry& registry, const std::string& id) {
    if (!registry.has_perch(id)) throw ToolError{ExitCode::failure, "NO_PERCH:" + id};
}

std::string own_perch_id(const Registry& registry, const Invocation& invocation, std::size_t index,
                         const std::string& explicit_form) {
    if (index < invocation.ids.size()) return invocation.ids[index];
    return resolve_own_perch(registry, explicit_form);
}

void deliver_to(const Registry& registry, const std::string& target, const Message& message) {
    require_perch(registry, target);
    if (!Inbox(registry.perch_dir(target)).store(message)) {
        throw ToolError{ExitCode::failure, "NO_PERCH:" + target};
    }
}

PerchRecord require_record(const Registry& registry, const std::string& id) {
    std::string problem;
    std::optional<PerchRecord> record = registry.read_record(id, problem);
    if (!record) throw ToolError{ExitCode::failure, "cannot use perch " + id + ": " + problem};
    return *record;
}

}  // namespace vorl
