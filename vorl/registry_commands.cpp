#include "vorl/commands.h"
#include "vorl/console.h"
#include "vorl/identity.h"
#include "vorl/perch_lookup.h"
#include "vorl/process_stamp.h"

namespace vorl {

ExitCode run_list(const Registry& registry) {
    const LoadedRecords loaded = registry.load_records();
    report_skipped_perches(loaded.problems);
    // Only an empty registry is "no vorls": perches that could not be read were named above.
    if (loaded.records.empty() && loaded.problems.empty()) {
        note("No vorls.");
        return ExitCode::ok;
    }
    std::string lines;
    for (const PerchRecord& record : loaded.records) lines += describe_perch(record);
    print(lines);
    return ExitCode::ok;
}

ExitCode run_setup(const Registry& registry, const Invocation& invocation) {
    const std::string& id = invocation.ids[0];
    // The perch belongs to whoever called the tool (an agent's shell), not to this short run.
    registry.register_perch(new_listener_record(id, parent_process_id()));
    note("READY:" + id);
    return ExitCode::ok;
}

ExitCode run_stop(const Registry& registry, const Invocation& invocation) {
    if (invocation.all) {
        registry.sweep_debris(true);
        for (const std::string& id : registry.perch_ids()) registry.remove_perch(id);
        note("STOPPED:all");
        return ExitCode::ok;
    }
    const std::string& id = invocation.ids[0];
    registry.sweep_debris(false);
    if (!registry.remove_perch(id)) note("vorl: there was no perch " + id);
    note("STOPPED:" + id);
    return ExitCode::ok;
}

}  // namespace vorl
