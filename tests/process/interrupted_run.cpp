// A run that is interrupted as its system interrupts it, while a child of it sleeps: the run
// writes the signal its interrupt handling got, then ends its children as the runner does and
// lets the handling end the process. The child's process id comes first, on a line of its own.
//   interrupted_run stop         the request to stop: SIGTERM on POSIX, Ctrl-Break on Windows
//   interrupted_run interrupt    the interrupt: SIGINT on POSIX, Ctrl-C on Windows
// and on Windows only:
//   interrupted_run logoff       a logoff event comes, which the run does not take, then the
//                                run ends on its own with 0
//   interrupted_run child-died   a child ends with STATUS_CONTROL_C_EXIT, then Ctrl-Break comes:
//                                the child's end is its own and is reported first
//   interrupted_run tool-ctrl-c  a child sends Ctrl-C to every process on its console; the run,
//                                on another console, goes on and reports the child's end, then
//                                ends on its own with 0
// On Windows the console's events are handed to the run's handler as the system hands them: on a
// thread of their own. Wine cannot send Ctrl-Break to a program (GenerateConsoleCtrlEvent fails),
// so this calls the handler itself. On POSIX the signal is sent to the process.

#ifdef _WIN32
#include <windows.h>

#include "process/win32/console_interrupts.h"
#else
#include <signal.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "process/child_registry.h"
#include "process/executable_path.h"
#include "process/exit_status.h"
#include "process/interrupt_handler.h"
#include "process/subprocess.h"
#include "tests/process/program_main.h"

namespace {

void say(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

std::string contract_child() {
    std::filesystem::path child =
        contract::argument_path(process::running_executable()).parent_path() / "contract_child";
#ifdef _WIN32
    child += ".exe";
#endif
    return contract::utf8_path(child);
}

/// Hands the run the interrupt or the request to stop, as its system does.
void send(bool stop) {
#ifdef _WIN32
    std::thread([stop] {
        if (!process::on_console_event(stop ? CTRL_BREAK_EVENT : CTRL_C_EVENT)) say("not taken\n");
    }).join();
#else
    ::kill(::getpid(), stop ? SIGTERM : SIGINT);
#endif
}

#ifdef _WIN32
void send_logoff() {
    std::thread([] {
        if (!process::on_console_event(CTRL_LOGOFF_EVENT)) say("not taken\n");
    }).join();
}
#endif

}  // namespace

int contract::program_main(const std::vector<std::string>& args) {
    if (args.size() != 2) return 2;
    const std::string& mode = args[1];
    process::InterruptHandler interrupts([](int signal) {
        say("interrupted by " + std::to_string(signal) + "\n");
        process::end_all_children();
    });
    const bool dies = mode == "child-died";
    const bool presses = mode == "tool-ctrl-c";
    std::vector<std::string> job{"sleep"};
    if (dies) job = {"exit", "0xC000013A"};
    if (presses) job = {"ctrl-c"};
    auto child = process::Subprocess::spawn({contract_child(), job, {}, false});
    if (!child.ok()) {
        say(child.error().description + "\n");
        return 3;
    }
    say(std::to_string(child.value().pid()) + "\n");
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
#ifdef _WIN32
    if (mode == "logoff") {
        send_logoff();
        interrupts.stop();
        static_cast<void>(child.value().kill());
        static_cast<void>(child.value().wait());
        return 0;
    }
#endif
    send(mode != "interrupt");
    // The handling ends the process.
    std::this_thread::sleep_for(std::chrono::seconds(30));
    return 4;
}
