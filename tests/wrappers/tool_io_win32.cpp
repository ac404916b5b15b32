// The reference tool and the standard streams through the Win32 API; tool_io.h is the
// interface. Arguments reach the reference tool quoted by the C runtime's rules
// (text/windows_command_line.h); a forwarded invocation passes this program's own command
// line on unchanged.

#include <windows.h>

#include <string>
#include <thread>

#include "process/win32/wide_text.h"
#include "tests/wrappers/tool_io.h"
#include "tests/wrappers/tool_log.h"
#include "text/windows_command_line.h"

namespace wrappers {
namespace {

void write_all(HANDLE handle, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!::WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                         nullptr) ||
            written == 0) {
            return;
        }
        bytes.remove_prefix(written);
    }
}

std::string read_all(HANDLE handle) {
    std::string bytes;
    char buffer[8192];
    DWORD got = 0;
    while (::ReadFile(handle, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        bytes.append(buffer, got);
    }
    return bytes;
}

/// This program's command line after its own name, as the C runtime skips the name: up to the
/// closing quote when it starts with one, else up to the first blank.
std::wstring own_arguments() {
    const wchar_t* line = ::GetCommandLineW();
    if (*line == L'"') {
        ++line;
        while (*line != L'\0' && *line != L'"') ++line;
        if (*line == L'"') ++line;
    } else {
        while (*line != L'\0' && *line != L' ' && *line != L'\t') ++line;
    }
    while (*line == L' ' || *line == L'\t') ++line;
    return line;
}

/// Starts the reference tool with `arguments` (the part of a command line after the program)
/// and the given standard handles, which it inherits; its process, or nullptr.
HANDLE start_reference(const std::wstring& arguments, HANDLE out, HANDLE err) {
    const std::wstring reference = process::wide_from_utf8(reference_tool());
    std::wstring line = process::wide_from_utf8(text::windows_command_line(reference_tool(), {}));
    if (!arguments.empty()) line += L" " + arguments;
    HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
    for (HANDLE handle : {in, out, err}) {
        ::SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(reference.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                          nullptr, &startup, &started)) {
        return nullptr;
    }
    ::CloseHandle(started.hThread);
    return started.hProcess;
}

std::wstring quoted(const Args& args) {
    std::string line;
    for (const std::string& arg : args) {
        if (!line.empty()) line += ' ';
        line += text::quote_windows_argument(arg);
    }
    return process::wide_from_utf8(line);
}

int wait_for(HANDLE process) {
    ::WaitForSingleObject(process, INFINITE);
    DWORD code = 70;
    ::GetExitCodeProcess(process, &code);
    ::CloseHandle(process);
    return static_cast<int>(code);
}

}  // namespace

int say(std::string_view out, std::string_view err, int code) {
    write_all(::GetStdHandle(STD_OUTPUT_HANDLE), out);
    write_all(::GetStdHandle(STD_ERROR_HANDLE), err);
    return code;
}

std::string read_stdin() {
    return read_all(::GetStdHandle(STD_INPUT_HANDLE));
}

void become_reference(char**) {
    HANDLE reference = start_reference(own_arguments(), ::GetStdHandle(STD_OUTPUT_HANDLE),
                                       ::GetStdHandle(STD_ERROR_HANDLE));
    if (reference == nullptr) {
        const std::string problem = std::string("wrapper vorl: cannot run ") + reference_tool() +
                                    ": error " + std::to_string(::GetLastError()) + "\n";
        log_line(problem);
        say("", problem, 71);
        ::ExitProcess(71);
    }
    ::ExitProcess(static_cast<UINT>(wait_for(reference)));
}

ReferenceRun run_reference(const Args& args) {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE out_read = nullptr;
    HANDLE out_write = nullptr;
    HANDLE err_read = nullptr;
    HANDLE err_write = nullptr;
    if (!::CreatePipe(&out_read, &out_write, &inheritable, 0) ||
        !::CreatePipe(&err_read, &err_write, &inheritable, 0)) {
        return {70, "", "wrapper vorl: no pipe\n"};
    }
    ::SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
    HANDLE reference = start_reference(quoted(args), out_write, err_write);
    ::CloseHandle(out_write);
    ::CloseHandle(err_write);
    ReferenceRun run{70, "", ""};
    if (reference != nullptr) {
        std::thread err_reader([&] { run.err = read_all(err_read); });
        run.out = read_all(out_read);
        err_reader.join();
        run.code = wait_for(reference);
    } else {
        run.err = "wrapper vorl: cannot run the reference tool\n";
    }
    ::CloseHandle(out_read);
    ::CloseHandle(err_read);
    return run;
}

int run_reference_beside(const Args& args, const std::function<void()>& meanwhile) {
    HANDLE reference = start_reference(quoted(args), ::GetStdHandle(STD_OUTPUT_HANDLE),
                                       ::GetStdHandle(STD_ERROR_HANDLE));
    if (reference == nullptr) return say("", "wrapper vorl: cannot start\n", 70);
    meanwhile();
    return wait_for(reference);
}

void end_as_killed() {
    ::TerminateProcess(::GetCurrentProcess(), 1);
    ::ExitProcess(1);
}

}  // namespace wrappers
