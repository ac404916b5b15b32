#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "tests/wrappers/tool_act.h"

namespace wrappers {

/// Writes `out` to standard output and `err` to standard error; returns `code`.
int say(std::string_view out, std::string_view err, int code);

/// Everything on standard input.
std::string read_stdin();

/// The reference tool invocations are handed to: kReferenceVariable when set, else the one
/// built with the wrapper.
const char* reference_tool();

/// Becomes the reference tool with `argv`, in this same process, so that pipes, process group
/// and exit code stay this process's (Windows, which cannot replace a process's program, runs
/// it on this process's streams and exits with its exit code). When it cannot, says so on
/// standard error and in the tool log, and exits 71.
[[noreturn]] void become_reference(char** argv);

/// What a run of the reference tool printed.
struct ReferenceRun {
    int code;
    std::string out;
    std::string err;
};

/// Runs the reference tool with `args` (standard input inherited) and captures its output.
ReferenceRun run_reference(const Args& args);

/// Runs the reference tool with `args` on this process's own streams, calls `meanwhile` while
/// it runs, then waits for it; its exit code (70 when it ended without one).
int run_reference_beside(const Args& args, const std::function<void()>& meanwhile);

/// Ends this process at once, as a kill from outside does: SIGKILL on POSIX systems; on
/// Windows TerminateProcess with exit code 1, what `taskkill /f` gives.
[[noreturn]] void end_as_killed();

/// The tool's data home as the suite sets it.
std::string data_home();

/// True when `args` start with `words`.
bool starts_with(const Args& args, std::initializer_list<std::string_view> words);

}  // namespace wrappers
