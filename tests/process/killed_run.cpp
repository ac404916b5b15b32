// A run that ends without its own clean-up: starts the watchdog, makes a tracked sandbox,
// starts a child that keeps a file in it open, writes the child's process id, and then either
// ends at once, as SIGKILL or TerminateProcess ends it ("killed"), or says goodbye to the
// watchdog first ("dismissed"). Or, as a run of its own whose state nothing else has touched:
// makes a sandbox twice, and writes both answers, the code of a name in use, and how many
// sandboxes the end of the run could not remove ("made").
//   killed_run killed|dismissed|made SANDBOX
//   killed_run hold FILE            (the child)
// On Windows the child starts outside the process layer and the run's job must end it, and the
// file it holds open keeps anyone from removing it while it lives; on POSIX it starts through
// the layer, and the watchdog must end its process group.

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#endif

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "process/child_registry.h"
#include "process/os_error.h"
#include "process/sandbox_registry.h"
#include "process/watchdog.h"
#include "tests/process/program_main.h"
#ifndef _WIN32
#include "process/subprocess.h"
#endif

namespace {

namespace fs = std::filesystem;

int hold(const fs::path& file) {
#ifdef _WIN32
    // No sharing: nothing can remove the file while this process lives.
    HANDLE held = ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (held == INVALID_HANDLE_VALUE) return 2;
#else
    std::ofstream held(file);
    if (!held) return 2;
    held << "held" << std::flush;
#endif
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

/// Starts this program as the child that holds `file`; its process id, or 0.
unsigned long start_holder(const std::string& self, const std::string& file) {
    unsigned long id = 0;
#ifdef _WIN32
    static_cast<void>(self);
    wchar_t path[MAX_PATH];
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring line = L"killed_run hold \"" + contract::argument_path(file).wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(path, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                          nullptr, &startup, &started)) {
        return 0;
    }
    ::CloseHandle(started.hThread);
    ::CloseHandle(started.hProcess);
    id = started.dwProcessId;
#else
    auto child = process::Subprocess::spawn({self, {"hold", file}, {}, false});
    if (!child.ok()) return 0;
    id = static_cast<unsigned long>(child.value().pid());
#endif
    // The file appears as the child opens it.
    std::error_code missing;
    for (int wait = 0; wait < 1000 && !fs::exists(contract::argument_path(file), missing); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return id;
}

void say(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

[[noreturn]] void die_at_once() {
#ifdef _WIN32
    ::TerminateProcess(::GetCurrentProcess(), 9);
#else
    ::raise(SIGKILL);
#endif
    std::abort();
}

}  // namespace

int contract::program_main(const std::vector<std::string>& args) {
    if (args.size() != 3) return 2;
    const std::string& mode = args[1];
    const std::string& path = args[2];
    if (mode == "hold") return hold(contract::argument_path(path));
    if (mode == "made") {
        const int first = process::create_tracked_sandbox(path);
        const int second = process::create_tracked_sandbox(path);
        say(std::to_string(first) + " " + std::to_string(second) + " " +
            std::to_string(process::error_code(process::CommonError::exists)) + " " +
            std::to_string(process::remove_tracked_sandboxes().size()) + "\n");
        return 0;
    }
    if (!process::start_watchdog("vorl-watchdog")) {
        say("no watchdog\n");
        return 3;
    }
    if (const int error = process::create_tracked_sandbox(path); error != 0) {
        say("no sandbox: " + std::to_string(error) + "\n");
        return 4;
    }
    const std::string held = contract::utf8_path(contract::argument_path(path) / "held.txt");
    say(std::to_string(start_holder(args[0], held)) + "\n");
    if (mode == "dismissed") {
        // As the runner ends: its own children first, then the goodbye.
        process::end_all_children();
        process::dismiss_watchdog();
        return 0;
    }
    die_at_once();
}
