// For a system on which no process can adopt its orphaned descendants: every POSIX system but
// Linux (linux/orphans.cpp), and Windows. What a child leaves behind is ended with the child's
// group (core/child_calls.h says what a group is on each system) while the registry still holds
// it: nothing could find it once the child is reaped. On Windows nothing escapes that way, as no
// process leaves a job; on POSIX a process that left the group is found by its HOME where the
// system allows it (core/home_sweep.h).

#include "process/core/orphans.h"

#include "process/child_registry.h"
#include "process/core/child_calls.h"

namespace process {

void adopt_orphans() noexcept {
    // No system call of these systems makes a process the reaper of its descendants' orphans.
}

std::vector<ProcessId> unreaped_children() {
    return {};
}

void end_group_of_ended_leader(ProcessId leader) noexcept {
    kill_group(leader);
}

}  // namespace process
