#include "tests/windows/run_program.h"

#include "process/win32/wide_text.h"

namespace windows_tests {

std::string beside_this_program(const wchar_t* name) {
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    return process::utf8_from_wide((std::filesystem::path(self).parent_path() / name).wstring());
}

bool under_wine() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

ProgramRun run_program(const std::string& application, const std::string& command_line) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (!::CreatePipe(&read_end, &write_end, &inherit, 0)) return {"", 0, "CreatePipe failed"};
    Handle reader(read_end);
    Handle writer(write_end);
    ::SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = INVALID_HANDLE_VALUE;
    startup.hStdOutput = write_end;
    startup.hStdError = write_end;
    std::wstring line = process::wide_from_utf8(command_line);
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(process::wide_from_utf8(application).c_str(), line.data(), nullptr,
                          nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup, &started)) {
        return {"", 0, "CreateProcessW failed: " + std::to_string(::GetLastError())};
    }
    Handle process(started.hProcess);
    Handle thread(started.hThread);
    writer.close();
    ProgramRun run;
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        run.out.append(buffer, got);
    }
    ::WaitForSingleObject(started.hProcess, INFINITE);
    ::GetExitCodeProcess(started.hProcess, &run.exit_code);
    return run;
}

}  // namespace windows_tests
