#include "process/signal_name.h"

#include <csignal>
#include <string>
#include <utility>

namespace process {

// The C runtime's signals on Windows, with its numbers: SIGINT and SIGTERM are those of POSIX
// (a Ctrl-C'd or stopped run reports them, win32/interrupt_handler.cpp), the others its own.
std::string signal_name(int signal) {
    static constexpr std::pair<int, const char*> kNames[] = {
        {SIGINT, "SIGINT"},   {SIGILL, "SIGILL"},     {SIGFPE, "SIGFPE"},   {SIGSEGV, "SIGSEGV"},
        {SIGTERM, "SIGTERM"}, {SIGBREAK, "SIGBREAK"}, {SIGABRT, "SIGABRT"},
    };
    for (const auto& [number, name] : kNames) {
        if (number == signal) return name;
    }
    return "signal " + std::to_string(signal);
}

}  // namespace process
