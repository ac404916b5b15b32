#include "process/core/home_sweep.h"

namespace process {

// For a system on which no process can read another's environment, so none is found by its
// HOME (Linux reads it in /proc: linux/home_sweep.cpp). POSIX offers no way, and the ways macOS
// and the BSDs have (sysctl KERN_PROCARGS2, kvm_getenvv) differ from each other: what a run
// starts still ends with it through process groups. Windows documents no way either, and needs
// none, as every process the run starts stays in the run's job object, which none may leave
// (win32/watchdog_process.cpp).

bool finds_processes_by_home() noexcept {
    return false;
}

int kill_processes_at_home(const std::set<std::string>&) noexcept {
    return 0;
}

}  // namespace process
