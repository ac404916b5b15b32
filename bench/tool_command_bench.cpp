// The cost of one tool run through the fixture next to the bare minimum the system needs to
// start a program and wait for it.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include "runner/core/test_output.h"
#include "suite/fixture/tool_command.h"

extern char** environ;

namespace {

constexpr const char* kTrue = "/bin/true";

/// A full run as a test makes it: three pipes, the child's own process group, the registry,
/// one poll loop, and the run's transcript kept in the test's captured output.
void BM_ToolCommandRun(benchmark::State& state) {
    runner::TestLog log;
    const runner::CaptureScope capture(&log);
    for (auto _ : state) {
        (void)log.take_output();
        process::Result<fixture::ToolOutput> output = fixture::ToolCommand(kTrue).run();
        if (!output.ok() || output.value().exit_code() != 0) state.SkipWithError("run failed");
    }
}
BENCHMARK(BM_ToolCommandRun)->UseRealTime();

/// posix_spawn and waitpid alone, with the suite's own standard streams.
void BM_BareSpawnAndWait(benchmark::State& state) {
    char program[] = "/bin/true";
    char* const argv[] = {program, nullptr};
    for (auto _ : state) {
        pid_t pid = -1;
        int status = 0;
        if (posix_spawn(&pid, kTrue, nullptr, nullptr, argv, environ) != 0 ||
            waitpid(pid, &status, 0) != pid) {
            state.SkipWithError("spawn failed");
        }
    }
}
BENCHMARK(BM_BareSpawnAndWait)->UseRealTime();

}  // namespace
