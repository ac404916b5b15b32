#include "vorl/commands.h"
#include "vorl/console.h"
#include "vorl/identity.h"
#include "vorl/perch_lookup.h"
#include "vorl/process_stamp.h"

namespace vorl {

ExitCode run_session_resume(const Registry& registry) {
    const LoadedRecords loaded = registry.load_records();
    report_skipped_perches(loaded.problems);
    std::string lines;
    for (const PerchRecord& record : loaded.records) {
        if (record.state != "working") lines += describe_perch(record);
    }
    print(lines);
    return ExitCode::ok;
}

ExitCode run_cleanup_session(const Registry& registry) {
    const std::string session = current_session_id();
    registry.sweep_debris(false);
    const LoadedRecords loaded = registry.load_records();
    report_skipped_perches(loaded.problems);
    int removed = 0;
    for (const PerchRecord& record : loaded.records) {
        if (!session.empty() && record.session_id != session) continue;
        // A record holds no start time, so any running process of that pid counts as alive.
        if (is_running(ProcessStamp{static_cast<long>(record.pid), 0})) continue;
        if (registry.remove_perch(record.vorl_id)) {
            note("CLEANED:" + record.vorl_id);
            ++removed;
        }
    }
    note("CLEANUP:" + std::to_string(removed) + " removed");
    return ExitCode::ok;
}

}  // namespace vorl
