#pragma once

#include <vector>

#include "process/process_id.h"

namespace process {

// How the child registry reaches the processes a child leaves behind. Where the system lets a
// process reap its orphaned descendants (Linux), the run adopts them and ends them with the run;
// elsewhere a child's process group is ended when the child is reaped, as nothing could find
// what is left of it afterwards (a process that left the group escapes; see home_sweep.h). On
// Windows the child's job object is that group, and nothing leaves a job.

/// The unreaped children of this process: the adopted orphans and the registered children
/// where the system can list them; empty where it cannot (the registry then reaps its own).
std::vector<ProcessId> unreaped_children();

/// Called with the registry's lock held when a registered group leader has ended but is not
/// reaped yet, so that its process group id cannot have been reused: ends what is left in the
/// group where nothing could reach it once the leader is reaped.
void end_group_of_ended_leader(ProcessId leader) noexcept;

}  // namespace process
