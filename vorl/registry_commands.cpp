#include <unistd.h>

#include "vorl/command_support.h"
#include "vorl/commands.h"
#include "vorl/console.h"

namespace vorl {

ExitCode run_list(const Registry& registry) {
    const LoadedRecords loaded = registry.load_records();
    report_problems(loaded.problems);
    if (loaded.records.empty()) {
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
    registry.register_perch(new_listener_record(id, static_cast<long>(::getppid())));
    note("READY:" + id);
    return ExitCode::ok;
}

ExitCode run_stop(const Registry& registry, const Invocation& invocation) {
    if (invocation.all) {
        for (const std::string& id : registry.perch_ids()) registry.remove_perch(id);
        note("STOPPED:all");
        return ExitCode::ok;
    }
    const std::string& id = invocation.ids[0];
    if (!registry.remove_perch(id)) note("vorl: there was no perch " + id);
    note("STOPPED:" + id);
    return ExitCode::ok;
}

}  // namespace vorl
