// Presses Ctrl-C for a program as a person at its console would: starts itself again on a new
// console (a program that Wine starts from a Linux shell has none that control events can be
// sent on), and from there starts PROGRAM on that console in a job object of its own, copies
// what it writes to this program's standard output, sends Ctrl-C to the console once FOLDER
// holds an entry (a sandbox: a test is running), and ends with PROGRAM's exit code once no
// process of that job is left (at most 20 s after PROGRAM's end; "left: N processes" on standard
// error otherwise).
//   ctrl_c_launcher FOLDER PROGRAM [ARG...]
// Standard library and Win32 only: it stands outside the process layer it checks.

#include <windows.h>

#include <string>

namespace {

constexpr wchar_t kOnOwnConsole[] = L"--on-own-console";

std::wstring quoted(const std::wstring& arg) {
    // Enough for the paths and words of the Windows phase: no quote or trailing backslash.
    return L"\"" + arg + L"\"";
}

void write_to(DWORD which, const std::string& bytes) {
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(which), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                nullptr);
}

HANDLE inheritable(HANDLE handle) {
    HANDLE copy = nullptr;
    ::DuplicateHandle(::GetCurrentProcess(), handle, ::GetCurrentProcess(), &copy, 0, TRUE,
                      DUPLICATE_SAME_ACCESS);
    return copy;
}

/// Starts `line` with `out` as its standard output and error; its process, or null.
HANDLE start(std::wstring line, HANDLE out, DWORD flags, HANDLE job) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out;
    startup.hStdError = out;
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, flags | CREATE_SUSPENDED,
                          nullptr, nullptr, &startup, &started)) {
        return nullptr;
    }
    if (job != nullptr) ::AssignProcessToJobObject(job, started.hProcess);
    ::ResumeThread(started.hThread);
    ::CloseHandle(started.hThread);
    return started.hProcess;
}

DWORD exit_code_of(HANDLE process) {
    ::WaitForSingleObject(process, INFINITE);
    DWORD code = 1;
    ::GetExitCodeProcess(process, &code);
    return code;
}

bool has_entry(const std::wstring& folder) {
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    bool any = false;
    do {
        const std::wstring name = found.cFileName;
        any = name != L"." && name != L"..";
    } while (!any && ::FindNextFileW(search, &found));
    ::FindClose(search);
    return any;
}

DWORD active_processes(HANDLE job) {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
    ::QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting,
                                sizeof accounting, nullptr);
    return accounting.ActiveProcesses;
}

/// On the new console: PROGRAM, the Ctrl-C, and what is left.
int press_ctrl_c(const std::wstring& folder, const std::wstring& line) {
    // This program stays to the end: the Ctrl-C reaches every process on the console.
    ::SetConsoleCtrlHandler([](DWORD) -> BOOL { return TRUE; }, TRUE);
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (!::CreatePipe(&read_end, &write_end, &inherit, 0)) return 90;
    ::SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    const HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
    const HANDLE program = start(line, write_end, 0, job);
    ::CloseHandle(write_end);
    if (program == nullptr) return 91;
    // The entry appears while the program runs; its output is read meanwhile so that it never
    // blocks on a full pipe.
    HANDLE watcher = ::CreateThread(
        nullptr, 0,
        [](void* folder_name) -> DWORD {
            const std::wstring& watched = *static_cast<const std::wstring*>(folder_name);
            for (int waited = 0; waited < 6000 && !has_entry(watched); ++waited) ::Sleep(10);
            if (!::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0))
                write_to(STD_ERROR_HANDLE,
                         "cannot send Ctrl-C: " + std::to_string(::GetLastError()) + "\n");
            return 0;
        },
        const_cast<std::wstring*>(&folder), 0, nullptr);
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) && got > 0)
        write_to(STD_OUTPUT_HANDLE, std::string(buffer, got));
    const DWORD code = exit_code_of(program);
    ::WaitForSingleObject(watcher, INFINITE);
    for (int waited = 0; waited < 2000 && active_processes(job) > 0; ++waited) ::Sleep(10);
    if (const DWORD left = active_processes(job); left > 0)
        write_to(STD_ERROR_HANDLE, "left: " + std::to_string(left) + " processes\n");
    return static_cast<int>(code);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const bool on_own_console = argc > 1 && std::wstring(argv[1]) == kOnOwnConsole;
    const int first = on_own_console ? 2 : 1;
    if (argc < first + 2) return 64;
    std::wstring line;
    for (int i = first + 1; i < argc; ++i) line += (line.empty() ? L"" : L" ") + quoted(argv[i]);
    if (on_own_console) return press_ctrl_c(argv[first], line);
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring again =
        quoted(self) + L" " + kOnOwnConsole + L" " + quoted(argv[first]) + L" " + line;
    const HANDLE inner =
        start(again, inheritable(::GetStdHandle(STD_OUTPUT_HANDLE)), CREATE_NEW_CONSOLE, nullptr);
    if (inner == nullptr) return 92;
    return static_cast<int>(exit_code_of(inner));
}
