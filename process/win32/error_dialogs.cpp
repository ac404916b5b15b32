// Windows opens a window and waits for a person when a program crashes (Windows Error Reporting)
// or cannot find a library, a file or a disk (the system's hard-error boxes), unless the
// program's error mode says not to. Children inherit the error mode (CreateProcessW without
// CREATE_DEFAULT_ERROR_MODE, win32/subprocess_spawn.cpp), so a tool that crashes under the run
// ends with its status code, e.g. 0xC0000005, instead of holding its test until the timeout.

#include "process/error_dialogs.h"

#include <windows.h>

namespace process {

void turn_off_error_dialogs() noexcept {
    ::SetErrorMode(::GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX |
                   SEM_NOOPENFILEERRORBOX);
}

}  // namespace process
