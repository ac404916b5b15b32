// Rows of the fault table run on Windows: the suite against the faulty tool, one fault at a
// time; each row's intended tests must fail with their exact messages as verdicts (not errors)
// and its other tests must pass, as the console report tells.
//   fault_rows_check SUITE TOOL FAULT...
// Prints one line a row and exits 1 when any row does not hold.

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "process/win32/wide_text.h"
#include "tests/faults/fault_rows.h"
#include "tests/process/probe.h"

namespace {

/// What is wrong with the console report of a run of `row`; empty when it holds.
std::string mismatch(const faults::FaultRow& row, const contract::ProgramRun& run) {
    if (!run.error.empty()) return run.error;
    const std::string& console = run.out;
    if (run.exit_code != 101) return "exit code " + std::to_string(run.exit_code);
    for (const std::string& test : row.tests) {
        const faults::ExpectedFailure* expected = nullptr;
        for (const faults::ExpectedFailure& failure : row.failures) {
            if (failure.test == test) expected = &failure;
        }
        const std::string line = "test " + test + " ... " + (expected ? "FAILED\n" : "ok\n");
        if (console.find(line) == std::string::npos) return "no line \"" + line + "\"";
        if (expected == nullptr) continue;
        // The message is in the test's own block of the failures.
        const std::size_t block = console.find("---- " + test + " stdout ----\n");
        const std::size_t found = console.find(expected->message, block);
        if (block == std::string::npos || found == std::string::npos ||
            found > console.find("\n----", block + 1) ||
            found > console.find("\nfailures:\n", block)) {
            return test + " did not fail with: " + expected->message;
        }
    }
    return "";
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) {
        std::fputs("usage: fault_rows_check SUITE TOOL FAULT...\n", stderr);
        return 2;
    }
    const std::string suite = process::utf8_from_wide(argv[1]);
    const std::string tool = process::utf8_from_wide(argv[2]);
    int failed = 0;
    for (int i = 3; i < argc; ++i) {
        const std::string fault = process::utf8_from_wide(argv[i]);
        const faults::FaultRow* row = faults::fault_row(fault);
        if (row == nullptr) {
            std::printf("row %s: no such row\n", fault.c_str());
            ++failed;
            continue;
        }
        std::vector<std::string> args = {"--timeout", "120", "--vorl", tool, "--exact"};
        args.insert(args.end(), row->tests.begin(), row->tests.end());
        ::SetEnvironmentVariableW(L"VORL_FAULT", argv[i]);
        const contract::ProgramRun run = contract::run_program(suite, args);
        const std::string problem = mismatch(*row, run);
        std::printf("row %s: %s\n", fault.c_str(), problem.empty() ? "caught" : problem.c_str());
        if (!problem.empty()) {
            ++failed;
            std::printf("%s\n", run.out.c_str());
        }
        std::fflush(stdout);
    }
    return failed == 0 ? 0 : 1;
}
