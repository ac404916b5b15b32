// Stand-ins for the Win32 files of the run-lifecycle rooms, so that the suite links for Windows
// until those exist: no Ctrl-C handling, no watchdog, no HOME sweep (there is none on Windows),
// standard streams that are never a terminal. Each child's job object still ends with this
// process (kill-on-close), so a killed run leaves no process; only its sandboxes stay.

#include <string>

#include "process/home_sweep.h"
#include "process/interrupt_handler.h"
#include "process/signal_name.h"
#include "process/standard_streams.h"
#include "process/watchdog.h"

namespace process {

InterruptHandler::InterruptHandler(std::function<void(int signal)> on_signal)
    : on_signal_(std::move(on_signal)) {}

void InterruptHandler::stop() {
    state_ = State::stopped;
}

void InterruptHandler::wait_for_signal() {}

bool start_watchdog(const std::string&) noexcept {
    return false;
}
void watch_group(ProcessId) noexcept {}
void unwatch_group(ProcessId) noexcept {}
void watch_sandbox(const std::string&) noexcept {}
void unwatch_sandbox(const std::string&) noexcept {}
void dismiss_watchdog() noexcept {}

int kill_processes_at_home(const std::set<std::string>&) noexcept {
    return 0;
}
bool finds_processes_by_home() noexcept {
    return false;
}

bool is_terminal(int) noexcept {
    return false;
}
void turn_broken_pipes_into_errors() noexcept {}

std::string signal_name(int signal) {
    switch (signal) {
        case 2:
            return "SIGINT";
        case 15:
            return "SIGTERM";
        default:
            return "signal " + std::to_string(signal);
    }
}

}  // namespace process
