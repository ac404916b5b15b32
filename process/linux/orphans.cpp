#include "process/core/orphans.h"

#include <dirent.h>
#include <sys/prctl.h>

#include <fstream>
#include <string>

#include "process/child_registry.h"

namespace process {

void adopt_orphans() noexcept {
    prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
}

std::vector<ProcessId> unreaped_children() {
    std::vector<ProcessId> pids;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return pids;
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream list(std::string("/proc/self/task/") + entry->d_name + "/children");
        ProcessId pid = 0;
        while (list >> pid) pids.push_back(pid);
    }
    closedir(tasks);
    return pids;
}

void end_group_of_ended_leader(ProcessId) noexcept {
    // What is left in the group becomes our child when the leader is reaped, and ends with the
    // run (end_all_children).
}

}  // namespace process
