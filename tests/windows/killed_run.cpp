// A run that ends without its own clean-up: starts the watchdog, makes a tracked sandbox,
// starts a child that keeps a file in it open (which Windows does not let anyone remove while
// it is open), writes the child's process id, and then either ends at once ("killed") or says
// goodbye to the watchdog first ("dismissed"). Or, as a run of its own whose state nothing
// else has touched: makes a sandbox twice, and writes both answers, the code of a name in use,
// and how many sandboxes the end of the run could not remove ("made").
//   killed_run killed|dismissed|made SANDBOX
//   killed_run hold FILE            (the child)

#include <windows.h>

#include <string>

#include "process/os_error.h"
#include "process/sandbox_registry.h"
#include "process/watchdog.h"
#include "process/win32/wide_text.h"

namespace {

int hold(const wchar_t* file) {
    // No sharing: nothing can remove the file while this process lives.
    HANDLE held = ::CreateFileW(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (held == INVALID_HANDLE_VALUE) return 2;
    ::Sleep(INFINITE);
    return 0;
}

/// Starts this program as the child that holds `file`; its process id, or 0.
DWORD start_holder(const std::wstring& file) {
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line = L"killed_run hold \"" + file + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                          nullptr, &startup, &started)) {
        return 0;
    }
    ::CloseHandle(started.hThread);
    ::CloseHandle(started.hProcess);
    // The file appears as the child opens it.
    for (int wait = 0; wait < 1000 && ::GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES;
         ++wait) {
        ::Sleep(10);
    }
    return started.dwProcessId;
}

void say(const std::string& text) {
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
                &written, nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 2;
    const std::wstring mode = argv[1];
    if (mode == L"hold") return hold(argv[2]);
    if (mode == L"made") {
        const std::string sandbox = process::utf8_from_wide(argv[2]);
        const int first = process::create_tracked_sandbox(sandbox);
        const int second = process::create_tracked_sandbox(sandbox);
        say(std::to_string(first) + " " + std::to_string(second) + " " +
            std::to_string(process::error_code(process::CommonError::exists)) + " " +
            std::to_string(process::remove_tracked_sandboxes().size()) + "\n");
        return 0;
    }
    if (!process::start_watchdog("vorl-watchdog")) {
        say("no watchdog\n");
        return 3;
    }
    const std::string sandbox = process::utf8_from_wide(argv[2]);
    if (const int error = process::create_tracked_sandbox(sandbox); error != 0) {
        say("no sandbox: " + std::to_string(error) + "\n");
        return 4;
    }
    say(std::to_string(start_holder(std::wstring(argv[2]) + L"\\held.txt")) + "\n");
    if (mode == L"dismissed") {
        process::dismiss_watchdog();
        return 0;
    }
    ::TerminateProcess(::GetCurrentProcess(), 9);
    return 9;
}
