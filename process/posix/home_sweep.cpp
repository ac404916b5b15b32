#include "process/core/home_sweep.h"

namespace process {

// POSIX offers no way to read another process's environment, and the ways macOS and the BSDs
// have (sysctl KERN_PROCARGS2, kvm_getenvv) differ from each other: the portable build finds
// no process by its HOME. What a run starts still ends with it through process groups.
// Windows builds this file too: it has no documented way either, and needs none, as every
// process the run starts stays in the run's job object, which none may leave (watchdog_win32.cpp).

bool finds_processes_by_home() noexcept {
    return false;
}

int kill_processes_at_home(const std::set<std::string>&) noexcept {
    return 0;
}

}  // namespace process
