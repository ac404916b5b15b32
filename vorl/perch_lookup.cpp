#include "vorl/perch_lookup.h"

#include "vorl/console.h"
#include "vorl/identity.h"
#include "vorl/inbox.h"
#include "vorl/tool_error.h"

namespace vorl {

void require_perch(const Registry& registry, const std::string& id) {
    if (!registry.has_perch(id)) throw ToolError{ExitCode::failure, "NO_PERCH:" + id};
}

std::string own_perch_id(const Registry& registry, const Invocation& invocation, std::size_t index,
                         const std::string& explicit_form) {
    if (index < invocation.ids.size()) return invocation.ids[index];
    return resolve_own_perch(registry, explicit_form);
}

void deliver_to(const Registry& registry, const std::string& target, const std::string& from,
                const BodySpool& body, bool deferred) {
    require_perch(registry, target);
    if (!Inbox(registry.perch_dir(target)).store(from, body, deferred)) {
        throw ToolError{ExitCode::failure, "NO_PERCH:" + target};
    }
}

PerchRecord require_record(const Registry& registry, const std::string& id) {
    std::string problem;
    std::optional<PerchRecord> record = registry.read_record(id, problem);
    if (!record) throw ToolError{ExitCode::failure, "cannot use perch " + id + ": " + problem};
    return *record;
}

void report_skipped_perches(const std::vector<std::string>& problems) {
    for (const std::string& problem : problems) note("vorl: skipping perch " + problem);
}

}  // namespace vorl
