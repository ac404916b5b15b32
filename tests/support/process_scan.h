#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace support {

/// Every live process whose environment holds `entry` ("NAME=value") exactly: how a test finds
/// the processes a run started, marked by a variable only that run has.
std::vector<pid_t> processes_with_env(const std::string& entry);

/// True once `pid` no longer runs: gone, or a zombie that nobody has reaped (the reaper of an
/// orphan may be slow, or missing in a container).
bool has_ended(pid_t pid);

}  // namespace support
