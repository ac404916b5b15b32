#include "process/child_calls.h"
#include "process/child_registry.h"
#include "process/orphans.h"

namespace process {

void adopt_orphans() noexcept {
    // No portable system call makes a process the reaper of its descendants' orphans.
}

std::vector<pid_t> unreaped_children() {
    return {};
}

void end_group_of_ended_leader(pid_t leader) noexcept {
    kill_group(leader);
}

}  // namespace process
