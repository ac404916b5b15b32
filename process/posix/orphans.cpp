// Where no system call adopts orphans: every POSIX system but Linux, and Windows, whose job
// objects hold a child's descendants (child_calls.h says what a group is on each).

#include "process/child_registry.h"
#include "process/core/child_calls.h"
#include "process/core/orphans.h"

namespace process {

void adopt_orphans() noexcept {
    // No portable system call makes a process the reaper of its descendants' orphans.
}

std::vector<ProcessId> unreaped_children() {
    return {};
}

void end_group_of_ended_leader(ProcessId leader) noexcept {
    kill_group(leader);
}

}  // namespace process
