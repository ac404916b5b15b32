// What a console of its own costs a tool's start on Windows: starts a program that ends at once
// (itself, with --child) RUNS times as the process layer starts a tool (CREATE_NO_WINDOW: a
// console with no window, and a console host process behind it) and as many times on the
// starter's console (one is made for it when it has none), each waited for to its end, in
// turns, and prints the mean and median milliseconds of each way and their difference.
//   console_start_bench [RUNS]     (default 200)
// bench/console_start_bench.sh builds it with MinGW-w64 and runs it under Wine.

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

/// Milliseconds from the start of `line` with `flags` to its end, or a negative number when it
/// could not start.
double start_and_wait(std::wstring line, DWORD flags) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    const auto begin = std::chrono::steady_clock::now();
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr,
                          &startup, &started)) {
        return -1;
    }
    ::WaitForSingleObject(started.hProcess, INFINITE);
    const auto end = std::chrono::steady_clock::now();
    ::CloseHandle(started.hThread);
    ::CloseHandle(started.hProcess);
    return std::chrono::duration<double, std::milli>(end - begin).count();
}

struct Summary {
    double mean;
    double median;
};

Summary summary_of(std::vector<double> times) {
    double total = 0;
    for (const double t : times) total += t;
    std::sort(times.begin(), times.end());
    return {total / static_cast<double>(times.size()), times[times.size() / 2]};
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc > 1 && std::wcscmp(argv[1], L"--child") == 0) return 0;
    const int runs =
        argc > 1 ? std::max(1, static_cast<int>(std::wcstol(argv[1], nullptr, 10))) : 200;
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring line = L"\"" + std::wstring(self) + L"\" --child";
    // The run shares a console with its tools only when it has one: a starter without one (a
    // program Wine starts from a Linux shell, a service) would have each child make a console
    // of its own anyway. Its standard output stays where it was (the C runtime holds it).
    const bool had_console = ::GetConsoleWindow() != nullptr || ::AllocConsole() == FALSE;
    std::vector<double> own;
    std::vector<double> shared;
    // Warm-up, then in turns, so that a busy moment of the machine falls on both alike.
    start_and_wait(line, CREATE_NO_WINDOW);
    start_and_wait(line, 0);
    for (int i = 0; i < runs; ++i) {
        const double with_console = start_and_wait(line, CREATE_NO_WINDOW);
        const double without = start_and_wait(line, 0);
        if (with_console < 0 || without < 0) {
            std::fprintf(stderr, "cannot start %ls: error %lu\n", self, ::GetLastError());
            return 1;
        }
        own.push_back(with_console);
        shared.push_back(without);
    }
    const Summary a = summary_of(own);
    const Summary b = summary_of(shared);
    std::printf("%d starts each, start to end of a program that ends at once (%s):\n", runs,
                had_console ? "the starter's own console" : "a console made for the starter");
    std::printf("  own console (CREATE_NO_WINDOW): mean %.2f ms, median %.2f ms\n", a.mean,
                a.median);
    std::printf("  starter's console:              mean %.2f ms, median %.2f ms\n", b.mean,
                b.median);
    std::printf("  a console of its own costs:     mean %+.2f ms, median %+.2f ms a start\n",
                a.mean - b.mean, a.median - b.median);
    return 0;
}
