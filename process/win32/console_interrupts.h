#pragma once

// Windows only: what the console's control events mean to the run, for win32/interrupt_handler
// (which takes them) and the tests that hand it events as the system does.

#include <windows.h>

#include <optional>

namespace process {

/// The signal the run takes a console control event for: Ctrl-C is SIGINT; Ctrl-Break and a
/// closed console window are SIGTERM, the request to stop. None for logoff and shutdown: only a
/// service gets those (and none at all once user32 is loaded), when any user logs off, which
/// does not end a run; the system's own handler lets a service run on.
std::optional<int> signal_of_console_event(DWORD event) noexcept;

/// The handler the system runs on a thread of its own for each control event
/// (SetConsoleCtrlHandler): TRUE when the run's InterruptHandler takes the event.
BOOL WINAPI on_console_event(DWORD event);

}  // namespace process
