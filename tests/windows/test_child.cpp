// A child for the spawn table, one job a run:
//   env NAME        writes NAME's value, or "<unset>"
//   cat             copies standard input to standard output
//   flood BYTES     writes BYTES bytes to standard output and as many to standard error, in turns
//   exit CODE       ends with the exit code CODE (decimal, or 0x... for a status such as
//                   0xC0000005)
//   tree PIDFILE    starts itself with "sleep", writes that grandchild's process id to PIDFILE,
//                   then sleeps
//   sleep           sleeps for a minute
//   isatty          writes what the C runtime's _isatty(0) says of standard input: 1 or 0
//   pipe-state      asks for the state of its standard output pipe and sets the mode of its
//                   standard input pipe, as runtimes do; writes "ok" or the failing call and
//                   its error code
//   error-mode      writes the error mode it inherited, in hex
//   crash           writes through a null pointer
//   ctrl-c          sends Ctrl-C to every process on its console, as a tool may, then sleeps
//                   for ten seconds and ends with 4; ends with 3 when it cannot send it

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "process/win32/wide_text.h"

namespace {

void write_to(DWORD which, const std::string& bytes) {
    const HANDLE out = ::GetStdHandle(which);
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD put = 0;
        if (!::WriteFile(out, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &put,
                         nullptr)) {
            ::ExitProcess(2);
        }
        done += put;
    }
}

int start_grandchild(const std::wstring& pid_file) {
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(self) + L"\" sleep";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &started)) {
        return 3;
    }
    ::CloseHandle(started.hThread);
    ::CloseHandle(started.hProcess);
    const std::string pid = std::to_string(started.dwProcessId);
    const HANDLE file = ::CreateFileW(pid_file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD put = 0;
    ::WriteFile(file, pid.data(), static_cast<DWORD>(pid.size()), &put, nullptr);
    ::CloseHandle(file);
    ::Sleep(60000);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 64;
    const std::wstring job = argv[1];
    const std::wstring arg = argc > 2 ? argv[2] : L"";
    if (job == L"env") {
        wchar_t buffer[4096];
        const DWORD length = ::GetEnvironmentVariableW(arg.c_str(), buffer, 4096);
        write_to(STD_OUTPUT_HANDLE, length == 0 && ::GetLastError() == ERROR_ENVVAR_NOT_FOUND
                                        ? std::string("<unset>")
                                        : process::utf8_from_wide({buffer, length}));
        return 0;
    }
    if (job == L"cat") {
        char buffer[4096];
        DWORD got = 0;
        while (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, nullptr) &&
               got > 0) {
            write_to(STD_OUTPUT_HANDLE, std::string(buffer, got));
        }
        return 0;
    }
    if (job == L"flood") {
        const std::size_t bytes = std::wcstoul(arg.c_str(), nullptr, 10);
        const std::string chunk(65536, 'o');
        const std::string error_chunk(65536, 'e');
        for (std::size_t done = 0; done < bytes; done += chunk.size()) {
            const std::size_t size = std::min(chunk.size(), bytes - done);
            write_to(STD_OUTPUT_HANDLE, chunk.substr(0, size));
            write_to(STD_ERROR_HANDLE, error_chunk.substr(0, size));
        }
        return 0;
    }
    if (job == L"exit") return static_cast<int>(std::wcstoul(arg.c_str(), nullptr, 0));
    if (job == L"tree") return start_grandchild(arg);
    if (job == L"isatty") {
        write_to(STD_OUTPUT_HANDLE, std::to_string(::_isatty(0)));
        return 0;
    }
    if (job == L"pipe-state") {
        DWORD state = 0;
        if (!::GetNamedPipeHandleStateW(::GetStdHandle(STD_OUTPUT_HANDLE), &state, nullptr, nullptr,
                                        nullptr, nullptr, 0)) {
            write_to(STD_OUTPUT_HANDLE,
                     "GetNamedPipeHandleState " + std::to_string(::GetLastError()));
            return 0;
        }
        DWORD mode = PIPE_READMODE_BYTE | PIPE_WAIT;
        if (!::SetNamedPipeHandleState(::GetStdHandle(STD_INPUT_HANDLE), &mode, nullptr, nullptr)) {
            write_to(STD_OUTPUT_HANDLE,
                     "SetNamedPipeHandleState " + std::to_string(::GetLastError()));
            return 0;
        }
        write_to(STD_OUTPUT_HANDLE, "ok");
        return 0;
    }
    if (job == L"error-mode") {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%X", ::GetErrorMode());
        write_to(STD_OUTPUT_HANDLE, hex);
        return 0;
    }
    if (job == L"crash") {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
        return 0;
    }
    if (job == L"ctrl-c") {
        if (!::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) return 3;
        ::Sleep(10000);
        return 4;
    }
    if (job == L"sleep") {
        ::Sleep(60000);
        return 0;
    }
    return 64;
}
