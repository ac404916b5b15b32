// The run's life on Windows: sandboxes made exclusively in the system's temporary folder, the
// standard streams, and what the job and the watchdog leave after a run that is killed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "process/standard_streams.h"
#include "process/temporary_folder.h"
#include "process/win32/wide_text.h"
#include "tests/windows/run_program.h"

namespace {

namespace fs = std::filesystem;
using process::utf8_from_wide;
using process::wide_from_utf8;

/// A folder of its own under the temporary folder, with blanks and non-ASCII letters.
class RunScratch : public windows_tests::ScratchFolder {
  public:
    RunScratch() : ScratchFolder(L"vorl run life \u00e5\u00df") {}
};

/// Sets the variable `name` for the test's time.
class ScopedVariable {
  public:
    ScopedVariable(const wchar_t* name, const fs::path& value) : name_(name) {
        wchar_t old[32768];
        const DWORD length = ::GetEnvironmentVariableW(name, old, 32768);
        if (length > 0 && length < 32768) old_ = std::wstring(old, length);
        ::SetEnvironmentVariableW(name, value.c_str());
    }
    ~ScopedVariable() { ::SetEnvironmentVariableW(name_, old_.empty() ? nullptr : old_.c_str()); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    const wchar_t* name_;
    std::wstring old_;
};

/// Whether `done` holds within `limit`, looking every 20 ms.
template <class Done>
bool holds_within(std::chrono::seconds limit, Done done) {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool process_gone(DWORD id) {
    windows_tests::Handle process(::OpenProcess(SYNCHRONIZE, FALSE, id));
    return process.value == nullptr || ::WaitForSingleObject(process.value, 0) == WAIT_OBJECT_0;
}

TEST(TemporaryFolder, IsTheSystemsWithoutItsClosingBackslash) {
    const RunScratch scratch;
    const ScopedVariable tmp(L"TMP", scratch.path() / L"");
    EXPECT_EQ(process::temporary_folder(), utf8_from_wide(scratch.path().wstring()));
}

// TMP in 8.3 names, as on many machines: the folder is named as the user knows it.
TEST(TemporaryFolder, HasItsLongNames) {
    const RunScratch scratch;
    const fs::path sub = scratch.path() / L"long folder name \u00e9";
    fs::create_directories(sub);
    wchar_t short_name[MAX_PATH + 1];
    const DWORD length = ::GetShortPathNameW(sub.c_str(), short_name, MAX_PATH + 1);
    ASSERT_TRUE(length > 0 && length <= MAX_PATH) << "no short name: " << ::GetLastError();
    ASSERT_NE(std::wstring(short_name, length), sub.wstring()) << "the system gave no 8.3 name";
    const ScopedVariable tmp(L"TMP", std::wstring(short_name, length));
    EXPECT_EQ(process::temporary_folder(), utf8_from_wide(sub.wstring()));
}

std::string killed_run_program() {
    return windows_tests::beside_this_program(L"killed_run.exe");
}

// In a run of its own: the stopping state of this test program's run is not its business.
TEST(Sandbox, IsMadeOnceAndRemovedAtTheRunsEnd) {
    const RunScratch scratch;
    const fs::path home = scratch.path() / L".tmpA\u00e9cd12";
    const windows_tests::ProgramRun run = windows_tests::run_program(
        killed_run_program(), "killed_run made \"" + utf8_from_wide(home.wstring()) + "\"");
    ASSERT_EQ(run.error, "");
    // Made, then refused as taken (so the caller draws another name), then removed.
    EXPECT_EQ(run.out, "0 183 183 0\n");
    EXPECT_FALSE(fs::exists(home));
}

TEST(StandardStreams, APipeOrAFileIsNoTerminal) {
    const RunScratch scratch;
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    ASSERT_TRUE(::CreatePipe(&read_end, &write_end, nullptr, 0));
    const int pipe_fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(write_end), _O_WRONLY);
    const int file_fd = ::_wopen((scratch.path() / L"out").c_str(), _O_CREAT | _O_WRONLY, 0600);
    for (const int fd : {pipe_fd, file_fd}) {
        EXPECT_FALSE(process::is_terminal(fd)) << fd;
        EXPECT_FALSE(process::shows_colour(fd)) << fd;
    }
    ::_close(pipe_fd);
    ::_close(file_fd);
    ::CloseHandle(read_end);
}

/// A run that ends without its own clean-up, and what it must leave.
struct EndedRun {
    const char* mode;
    bool sandbox_stays;  ///< only a goodbye keeps the watchdog from removing it
};

class RunEnd : public testing::TestWithParam<EndedRun> {};

// The child holds a file of the sandbox open, which no one can remove while it lives: a
// sandbox that goes proves that the job ended the child first.
TEST_P(RunEnd, TheJobEndsEveryProcessAndOnlyAGoodbyeKeepsTheSandbox) {
    const RunScratch scratch;
    const fs::path sandbox = scratch.path() / L".tmpRun\u00f8";
    const std::string program = windows_tests::beside_this_program(L"killed_run.exe");
    const windows_tests::ProgramRun run =
        windows_tests::run_program(program, "killed_run " + std::string(GetParam().mode) + " \"" +
                                                utf8_from_wide(sandbox.wstring()) + "\"");
    ASSERT_EQ(run.error, "");
    const DWORD child = std::strtoul(run.out.c_str(), nullptr, 10);
    ASSERT_NE(child, 0u) << run.out;
    EXPECT_TRUE(holds_within(std::chrono::seconds(20), [&] { return process_gone(child); }));
    if (GetParam().sandbox_stays) {
        EXPECT_TRUE(fs::exists(sandbox / L"held.txt"));
    } else {
        EXPECT_TRUE(holds_within(std::chrono::seconds(20), [&] { return !fs::exists(sandbox); }));
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, RunEnd,
                         testing::Values(EndedRun{"killed", false}, EndedRun{"dismissed", true}),
                         [](const testing::TestParamInfo<EndedRun>& row) {
                             return std::string(row.param.mode);
                         });

// ---- The console's control events, handed to the run's handler as the system hands them ----

/// A control event and what the run must do with it: its output after the child's process id,
/// and its exit status.
struct ConsoleEventRow {
    const char* mode;
    const char* output;
    DWORD status;
    /// What Wine writes instead, where it differs: its default handler ends a process on
    /// Ctrl-C with 0, where Windows' ends it with STATUS_CONTROL_C_EXIT.
    const char* wine_output = nullptr;
};

class ConsoleEvent : public testing::TestWithParam<ConsoleEventRow> {};

// Ctrl-Break stops the run in order (its handling, then 143, its child ended); a logoff is no
// request to stop (a service gets it when any user logs off). A child runs on a console of its
// own: an end by Ctrl-C is its own result, reported as such, and its Ctrl-C to "every process
// on this console" never reaches the run.
TEST_P(ConsoleEvent, StopsTheRunOnlyForWhatAsksItToStop) {
    const ConsoleEventRow& row = GetParam();
    const windows_tests::ProgramRun run =
        windows_tests::run_program(windows_tests::beside_this_program(L"interrupted_run.exe"),
                                   "interrupted_run " + std::string(row.mode));
    ASSERT_EQ(run.error, "");
    const std::size_t line_end = run.out.find('\n');
    ASSERT_NE(line_end, std::string::npos) << run.out;
    const DWORD child = std::strtoul(run.out.c_str(), nullptr, 10);
    ASSERT_NE(child, 0u) << run.out;
    EXPECT_EQ(
        run.out.substr(line_end + 1),
        windows_tests::under_wine() && row.wine_output != nullptr ? row.wine_output : row.output);
    EXPECT_EQ(run.exit_code, row.status);
    EXPECT_TRUE(holds_within(std::chrono::seconds(20), [&] { return process_gone(child); }));
}

INSTANTIATE_TEST_SUITE_P(Events, ConsoleEvent,
                         testing::Values(ConsoleEventRow{"break", "interrupted by 15\n", 143},
                                         ConsoleEventRow{"logoff", "not taken\n", 0},
                                         ConsoleEventRow{"child-died",
                                                         "the child's end was reported: "
                                                         "0xC000013A (STATUS_CONTROL_C_EXIT)\n"
                                                         "interrupted by 15\n",
                                                         143},
                                         ConsoleEventRow{"tool-ctrl-c",
                                                         "the child's end was reported: "
                                                         "0xC000013A (STATUS_CONTROL_C_EXIT)\n",
                                                         0, "the child's end was reported: 0\n"}),
                         [](const testing::TestParamInfo<ConsoleEventRow>& row) {
                             std::string name = row.param.mode;
                             std::erase(name, '-');
                             return name;
                         });

}  // namespace
