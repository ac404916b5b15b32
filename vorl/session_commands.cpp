#include <signal.h>

#include <cerrno>
#include <climits>

#include "vorl/command_support.h"
#include "vorl/commands.h"
#include "vorl/console.h"
#include "vorl/identity.h"

namespace vorl {

namespace {

/// Signal 0 only asks whether the process exists; no signal is ever delivered. Pids outside
/// the positive int range would address process groups or everything, so they count as dead.
bool process_is_alive(std::int64_t pid) {
    if (pid <= 0 || pid > INT_MAX) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

ExitCode run_session_resume(const Registry& registry) {
    const LoadedRecords loaded = registry.load_records();
    report_problems(loaded.problems);
    std::string lines;
    for (const PerchRecord& record : loaded.records) {
        if (record.state != "working") lines += describe_perch(record);
    }
    print(lines);
    return ExitCode::ok;
}

ExitCode run_cleanup_session(const Registry& registry) {
    const std::string session = current_session_id();
    const LoadedRecords loaded = registry.load_records();
    report_problems(loaded.problems);
    int removed = 0;
    for (const PerchRecord& record : loaded.records) {
        if (!session.empty() && record.session_id != session) continue;
        if (process_is_alive(record.pid)) continue;
        if (registry.remove_perch(record.vorl_id)) {
            note("CLEANED:" + record.vorl_id);
            ++removed;
        }
    }
    note("CLEANUP:" + std::to_string(removed) + " removed");
    return ExitCode::ok;
}

}  // namespace vorl
