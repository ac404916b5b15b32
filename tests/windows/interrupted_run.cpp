// A run whose console handler is handed a control event, as the system hands it one: on a thread
// of its own. Wine cannot send Ctrl-Break to a program (GenerateConsoleCtrlEvent fails), so this
// calls the handler itself. The run writes the signal its interrupt handling got, then ends its
// children as the runner does and lets the handler end the process.
//   interrupted_run break            a child sleeps; Ctrl-Break comes
//   interrupted_run logoff           a logoff event comes, which the run does not take, then
//                                    the run ends on its own with 0
//   interrupted_run child-died       a child ends with STATUS_CONTROL_C_EXIT, then Ctrl-Break
//                                    comes: the child's end is its own and is reported first
//   interrupted_run tool-ctrl-c      a child sends Ctrl-C to every process on its console; the
//                                    run, on another console, goes on and reports the child's
//                                    end, then ends on its own with 0
// The child's process id comes first, on a line of its own.

#include <windows.h>

#include <string>
#include <thread>

#include "process/child_registry.h"
#include "process/exit_status.h"
#include "process/interrupt_handler.h"
#include "process/subprocess.h"
#include "process/win32/console_interrupts.h"
#include "process/win32/wide_text.h"

namespace {

void say(const std::string& text) {
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
                &written, nullptr);
}

std::string test_child() {
    wchar_t self[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, length);
    return process::utf8_from_wide(path.substr(0, path.find_last_of(L'\\') + 1) +
                                   L"test_child.exe");
}

/// Hands `event` to the run's handler the way the system does: on a new thread.
void send(DWORD event) {
    std::thread([event] {
        if (!process::on_console_event(event)) say("not taken\n");
    }).join();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 2;
    const std::wstring mode = argv[1];
    process::InterruptHandler interrupts([](int signal) {
        say("interrupted by " + std::to_string(signal) + "\n");
        process::end_all_children();
    });
    const bool dies = mode == L"child-died";
    const bool presses = mode == L"tool-ctrl-c";
    std::vector<std::string> job{"sleep"};
    if (dies) job = {"exit", "0xC000013A"};
    if (presses) job = {"ctrl-c"};
    auto child = process::Subprocess::spawn({test_child(), job, {}, false});
    if (!child.ok()) {
        say(child.error().description + "\n");
        return 3;
    }
    const auto pid = static_cast<DWORD>(child.value().pid());
    say(std::to_string(pid) + "\n");
    if (dies || presses) {
        auto status = child.value().wait();
        say("the child's end was reported: " +
            (status.ok() ? process::exit_code_text(*status.value().code())
                         : status.error().description) +
            "\n");
        if (presses) {
            interrupts.stop();
            return 0;
        }
    }
    send(mode == L"logoff" ? CTRL_LOGOFF_EVENT : CTRL_BREAK_EVENT);
    if (mode == L"logoff") {
        interrupts.stop();
        static_cast<void>(child.value().kill());
        static_cast<void>(child.value().wait());
        return 0;
    }
    // The handling ends the process.
    ::Sleep(30000);
    return 4;
}
