// Windows has no SIGINT or SIGTERM for a console program: the console sends control events,
// which the system hands to a handler (SetConsoleCtrlHandler) on a new thread of its own for
// each event. Ctrl-C stands for SIGINT; Ctrl-Break and closing the console window stand for
// SIGTERM, the request to stop. The run ends with 128 + that number (130, 143), the statuses it
// ends with on POSIX systems, so that a script or a CI job reads an interrupted run the same way
// everywhere (rather than as 0xC000013A, the status the system gives a console program that
// lets Ctrl-C end it).
// A process started with CREATE_NEW_PROCESS_GROUP has Ctrl-C turned off unless it turns it on
// again; the handler leaves that choice of its starter alone, as a POSIX program leaves an
// ignored SIGINT ignored. The run's children are on consoles of their own
// (win32/subprocess_spawn.cpp): no event of this console reaches them, nor one of theirs the run.

#include "process/interrupt_handler.h"

#include <windows.h>

#include <csignal>

#include "process/win32/console_interrupts.h"

namespace process {
namespace {

/// What the control handler shares with the waiting thread. One per process, as the handler is.
struct ConsoleEvents {
    std::atomic<bool> taken{false};    ///< while an InterruptHandler waits
    std::atomic<int> count{0};         ///< events since it began waiting
    std::atomic<int> first_signal{0};  ///< 0 when the waiter was woken by stop()
    /// Set for the first event and by stop(); never closed, as a late event may still set it.
    HANDLE arrived = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
};

ConsoleEvents& console_events() {
    static ConsoleEvents events;
    return events;
}

/// Ends the process at once, running no clean-up of its own, as _exit does on POSIX: the
/// run's job ends its processes and the watchdog removes its sandboxes (watchdog.h).
[[noreturn]] void end_at_once(int signal) {
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(128 + signal));
    ::ExitProcess(static_cast<UINT>(128 + signal));
}

}  // namespace

std::optional<int> signal_of_console_event(DWORD event) noexcept {
    switch (event) {
        case CTRL_C_EVENT:
            return SIGINT;
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
            return SIGTERM;
        default:
            return std::nullopt;
    }
}

BOOL WINAPI on_console_event(DWORD event) {
    ConsoleEvents& events = console_events();
    const std::optional<int> signal = signal_of_console_event(event);
    if (!signal || !events.taken.load()) return FALSE;
    if (events.count.fetch_add(1) > 0) end_at_once(*signal);
    events.first_signal.store(*signal);
    ::SetEvent(events.arrived);
    // For a closed window the system ends the process as soon as the handler returns (and a few
    // seconds later if it does not): waiting here gives the run that time to report and clean
    // up, and the waiting thread ends the process.
    if (event == CTRL_CLOSE_EVENT) ::Sleep(INFINITE);
    return TRUE;
}

InterruptNames interrupt_names() noexcept {
    return {"Ctrl-C", "Ctrl-Break"};
}

// The console's handlers are process-wide: what the handler keeps lives in console_events(),
// since the system calls on_console_event without an object.
struct InterruptHandler::Taken {};

InterruptHandler::InterruptHandler(std::function<void(int)> on_signal)
    : on_signal_(std::move(on_signal)) {
    ConsoleEvents& events = console_events();
    events.count.store(0);
    events.first_signal.store(0);
    events.taken.store(true);
    ::SetConsoleCtrlHandler(on_console_event, TRUE);
    thread_ = std::thread([this] { wait_for_signal(); });
}

InterruptHandler::~InterruptHandler() {
    stop();
}

void InterruptHandler::stop() {
    if (!thread_.joinable()) return;
    ConsoleEvents& events = console_events();
    State expected = State::waiting;
    if (state_.compare_exchange_strong(expected, State::stopped)) {
        events.taken.store(false);
        ::SetEvent(events.arrived);
    }
    // Otherwise an event is being handled: its handling ends the process, so this never returns.
    thread_.join();
    ::SetConsoleCtrlHandler(on_console_event, FALSE);
}

void InterruptHandler::wait_for_signal() {
    ConsoleEvents& events = console_events();
    ::WaitForSingleObject(events.arrived, INFINITE);
    const int signal = events.first_signal.load();
    State expected = State::waiting;
    if (signal == 0 || !state_.compare_exchange_strong(expected, State::handling)) return;
    // A second event meanwhile ends the process at once (on_console_event).
    on_signal_(signal);
    end_at_once(signal);
}

}  // namespace process
