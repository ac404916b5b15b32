/*
 * Keeps a table of named acts, each a function that reads the tool's arguments and either answers
 * with an exit code or returns nullopt to leave the invocation to the reference vorl. An act may
 * print, leave a mark or start a helper before it hands on. Marks are files, so they outlast the
 * process that made them: a later invocation or the waiting test can see them.
 */
#include "tests/report_agreement/report_acts.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/wrappers/tool_io.h"

namespace reports {
namespace {

using wrappers::Args;
using wrappers::say;
using wrappers::starts_with;
using Code = std::optional<int>;

/// The folder the table gives the acts for their marks.
std::filesystem::path report_dir() {
    const char* dir = std::getenv("VORL_REPORT_DIR");
    return dir != nullptr ? dir : ".";
}

/// Leaves the mark `name`; true when it was there already.
bool mark(const std::string& name) {
    const std::filesystem::path file = report_dir() / name;
    // Looked up before the stream below creates the file; the other way round, even the first call
    // would return true.
    const bool there = std::filesystem::exists(file);
    std::ofstream(file) << "marked\n";
    return there;
}

/// Stands for a tool that hangs: far longer than any row waits.
[[noreturn]] void hang() {
    std::this_thread::sleep_for(std::chrono::minutes(10));
    std::_Exit(0);
}

const ReportAct kActs[] = {
    {"reply_hangs", "reply hangs",
     [](const Args& a) -> Code {
         if (starts_with(a, {"reply"})) hang();
         return std::nullopt;
     }},
    {"list_hangs", "list marks that it runs, then hangs",
     [](const Args& a) -> Code {
         if (!starts_with(a, {"list"})) return std::nullopt;
         // The mark comes before the hang, because the interrupt row waits for this file.
         mark("list.running");
         hang();
     }},
    {"poll_exits_at_once", "poll says why on stderr and exits 2 at once",
     [](const Args& a) -> Code {
         return starts_with(a, {"poll"}) ? Code(say("", "poll: cannot listen here\n", 2))
                                         : std::nullopt;
     }},
    {"poll_chatters_on_stderr", "poll says where it is on stderr before it polls",
     [](const Args& a) -> Code {
         // The code from say is dropped, so the reference still does the polling.
         if (starts_with(a, {"poll"})) say("", "poll: listening as asked\n", 0);
         return std::nullopt;
     }},
    {"resume_lists_worker", "session-resume lists the worker perch too",
     [](const Args& a) -> Code {
         return starts_with(a, {"session-resume"}) ? Code(say("testbird\ntestbird-w1\n", "", 0))
                                                   : std::nullopt;
     }},
    {"list_fails_once", "list exits 1 the first time it runs, and keeps the rules after",
     [](const Args& a) -> Code {
         // The argument test comes first, so another command does not use up the one failure. The
         // first list finds no mark and exits 1; the retry finds it and goes to the reference.
         if (!starts_with(a, {"list"}) || mark("list.failed")) return std::nullopt;
         return say("", "No vorls.\n", 1);
     }},
    {"list_exits_1", "list exits 1",
     [](const Args& a) -> Code {
         return starts_with(a, {"list"}) ? Code(say("", "No vorls.\n", 1)) : std::nullopt;
     }},
    // Past the suite's 5 s grace: the run is judged on what was read by then.
    {"setup_helper_holds_stderr", "setup leaves a helper that holds its standard error for 6 s",
     [](const Args& a) -> Code {
         // The parent, or a failed fork, leaves setup to the reference; only the child goes on.
         if (!starts_with(a, {"setup"}) || fork() != 0) return std::nullopt;
         const int null = open("/dev/null", O_RDWR);
         // Standard input and output move to /dev/null and descriptors from 3 up are closed, so
         // standard error is the one stream the helper holds.
         dup2(null, 0);
         dup2(null, 1);
         close_range(3, ~0U, 0);
         std::this_thread::sleep_for(std::chrono::seconds(6));
         _exit(0);
     }},
};

}  // namespace

std::span<const ReportAct> all_report_acts() {
    return kActs;
}

}  // namespace reports
