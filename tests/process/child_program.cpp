// A child for the contract's tables, one job a run:
//   env NAME        writes NAME's value, or "<unset>"
//   cat             copies standard input to standard output
//   flood BYTES     writes BYTES bytes to standard output and as many to standard error, in turns
//   exit CODE       ends with the exit code CODE (decimal, or 0x... for a status such as
//                   0xC0000005)
//   tree PIDFILE    starts itself with "sleep", writes that grandchild's process id to PIDFILE,
//                   then sleeps
//   sleep           sleeps for a minute
//   isatty          writes whether the C runtime takes standard input for a terminal: 1 or 0
//   crash           ends as a crash does: a write through a null pointer on Windows, SIGSEGV
//                   on POSIX
// and on Windows only:
//   pipe-state      asks for the state of its standard output pipe and sets the mode of its
//                   standard input pipe, as runtimes do; writes "ok" or the failing call and
//                   its error code
//   error-mode      writes the error mode it inherited, in hex
//   ctrl-c          sends Ctrl-C to every process on its console, as a tool may, then sleeps
//                   for ten seconds and ends with 4; ends with 3 when it cannot send it

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <signal.h>
#include <spawn.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "process/environment.h"
#include "tests/process/program_main.h"

#ifndef _WIN32
extern char** environ;
#endif

namespace {

void write_to(std::FILE* stream, const std::string& bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size()) std::exit(2);
    std::fflush(stream);
}

/// Starts this program with "sleep"; its process id, or 0.
unsigned long start_sleeper(const std::string& self) {
#ifdef _WIN32
    static_cast<void>(self);
    wchar_t path[MAX_PATH];
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(path) + L"\" sleep";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(path, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &started)) {
        return 0;
    }
    ::CloseHandle(started.hThread);
    ::CloseHandle(started.hProcess);
    return started.dwProcessId;
#else
    std::string program = self;
    std::string job = "sleep";
    char* argv[] = {program.data(), job.data(), nullptr};
    pid_t pid = 0;
    return ::posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ) == 0
               ? static_cast<unsigned long>(pid)
               : 0;
#endif
}

int crash() {
#ifndef _WIN32
    // The default action, whatever a sanitizer's runtime put in its place.
    ::signal(SIGSEGV, SIG_DFL);
    ::raise(SIGSEGV);
#endif
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    return 0;
}

bool input_is_terminal() {
#ifdef _WIN32
    return ::_isatty(0) != 0;
#else
    return ::isatty(0) != 0;
#endif
}

#ifdef _WIN32
int windows_job(const std::string& job) {
    if (job == "pipe-state") {
        DWORD state = 0;
        if (!::GetNamedPipeHandleStateW(::GetStdHandle(STD_OUTPUT_HANDLE), &state, nullptr, nullptr,
                                        nullptr, nullptr, 0)) {
            write_to(stdout, "GetNamedPipeHandleState " + std::to_string(::GetLastError()));
            return 0;
        }
        DWORD mode = PIPE_READMODE_BYTE | PIPE_WAIT;
        if (!::SetNamedPipeHandleState(::GetStdHandle(STD_INPUT_HANDLE), &mode, nullptr, nullptr)) {
            write_to(stdout, "SetNamedPipeHandleState " + std::to_string(::GetLastError()));
            return 0;
        }
        write_to(stdout, "ok");
        return 0;
    }
    if (job == "error-mode") {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%X", ::GetErrorMode());
        write_to(stdout, hex);
        return 0;
    }
    if (job == "ctrl-c") {
        if (!::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) return 3;
        ::Sleep(10000);
        return 4;
    }
    return 64;
}
#endif

int run(const std::vector<std::string>& args) {
    if (args.size() < 2) return 64;
    const std::string& job = args[1];
    const std::string arg = args.size() > 2 ? args[2] : "";
    if (job == "env") {
        write_to(stdout, process::environment_variable(arg).value_or("<unset>"));
        return 0;
    }
    if (job == "cat") {
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0;)
            write_to(stdout, std::string(buffer, got));
        return 0;
    }
    if (job == "flood") {
        const std::size_t bytes = std::strtoul(arg.c_str(), nullptr, 10);
        const std::string chunk(65536, 'o');
        const std::string error_chunk(65536, 'e');
        for (std::size_t done = 0; done < bytes; done += chunk.size()) {
            const std::size_t size = std::min(chunk.size(), bytes - done);
            write_to(stdout, chunk.substr(0, size));
            write_to(stderr, error_chunk.substr(0, size));
        }
        return 0;
    }
    if (job == "exit") return static_cast<int>(std::strtoul(arg.c_str(), nullptr, 0));
    if (job == "tree") {
        const unsigned long grandchild = start_sleeper(args[0]);
        if (grandchild == 0) return 3;
        std::ofstream(contract::argument_path(arg)) << grandchild;
        std::this_thread::sleep_for(std::chrono::minutes(1));
        return 0;
    }
    if (job == "sleep") {
        std::this_thread::sleep_for(std::chrono::minutes(1));
        return 0;
    }
    if (job == "isatty") {
        write_to(stdout, input_is_terminal() ? "1" : "0");
        return 0;
    }
    if (job == "crash") return crash();
#ifdef _WIN32
    return windows_job(job);
#else
    return 64;
#endif
}

}  // namespace

int contract::program_main(const std::vector<std::string>& args) {
    return run(args);
}
