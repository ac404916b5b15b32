// The run's life: the temporary folder the system names, sandboxes made exclusively and removed
// at the run's end, standard streams that are no terminal, what the watchdog leaves after a run
// that is killed, and a run interrupted as its system interrupts it.

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "process/file_descriptor.h"
#include "process/os_error.h"
#include "process/standard_streams.h"
#include "process/temporary_folder.h"
#include "tests/process/family.h"
#include "tests/process/probe.h"

namespace {

namespace fs = std::filesystem;
using contract::Family;
using contract::holds_here;
using contract::utf8_of;

/// A folder of its own under the temporary folder, with blanks and non-ASCII letters.
class RunScratch : public contract::ScratchFolder {
  public:
    RunScratch() : ScratchFolder("vorl run life \u00e5\u00df") {}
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

// The folder the system's variable names, as the user knows it: without a closing separator on
// Windows; on POSIX an empty TMPDIR names none.
TEST(TemporaryFolder, IsTheOneTheSystemsVariableNames) {
    const RunScratch scratch;
    const std::string folder = utf8_of(scratch.path());
    if (holds_here(Family::win32)) {
        const contract::ScopedVariable tmp("TMP", folder + "\\");
        EXPECT_EQ(process::temporary_folder(), folder);
    } else {
        const contract::ScopedVariable tmp("TMPDIR", folder);
        EXPECT_EQ(process::temporary_folder(), folder);
        const contract::ScopedVariable empty("TMPDIR", "");
        EXPECT_EQ(process::temporary_folder(), "/tmp");
    }
}

#ifdef _WIN32
// TMP in 8.3 names, as on many machines: the folder is named as the user knows it.
TEST(TemporaryFolder, HasItsLongNames) {
    const RunScratch scratch;
    const fs::path sub = scratch / "long folder name \u00e9";
    fs::create_directories(sub);
    wchar_t short_name[MAX_PATH + 1];
    const DWORD length = ::GetShortPathNameW(sub.c_str(), short_name, MAX_PATH + 1);
    ASSERT_TRUE(length > 0 && length <= MAX_PATH) << "no short name: " << ::GetLastError();
    ASSERT_NE(std::wstring(short_name, length), sub.wstring()) << "the system gave no 8.3 name";
    const contract::ScopedVariable tmp("TMP", utf8_of(fs::path(std::wstring(short_name, length))));
    EXPECT_EQ(process::temporary_folder(), utf8_of(sub));
}
#endif

const std::string kKilledRun = contract::beside_this_program("killed_run");

// In a run of its own: the stopping state of this test program's run is not its business.
TEST(Sandbox, IsMadeOnceAndRemovedAtTheRunsEnd) {
    const RunScratch scratch;
    const fs::path home = scratch / ".tmpA\u00e9cd12";
    const contract::ProgramRun run = contract::run_program(kKilledRun, {"made", utf8_of(home)});
    ASSERT_EQ(run.error, "");
    // Made, then refused as taken (so the caller draws another name), then removed.
    const std::string taken = std::to_string(process::error_code(process::CommonError::exists));
    EXPECT_EQ(run.out, "0 " + taken + " " + taken + " 0\n");
    EXPECT_FALSE(fs::exists(home));
}

TEST(StandardStreams, APipeOrAFileIsNoTerminal) {
    const RunScratch scratch;
    auto pipe = process::FileDescriptor::pipe();
    ASSERT_TRUE(pipe.ok()) << pipe.error().description;
    auto file = process::FileDescriptor::open_for_writing(
        utf8_of(scratch / "out"), process::FileDescriptor::Existing::discard, 0600, "open out");
    ASSERT_TRUE(file.ok()) << file.error().description;
    for (const int fd : {pipe.value().second.get(), file.value().get()}) {
        EXPECT_FALSE(process::is_terminal(fd)) << fd;
        EXPECT_FALSE(process::shows_colour(fd)) << fd;
    }
}

/// A run that ends without its own clean-up, and what it must leave.
struct EndedRun {
    const char* mode;
    bool sandbox_stays;  ///< only a goodbye keeps the watchdog from removing it
};

class RunEnd : public testing::TestWithParam<EndedRun> {};

// The child holds a file of the sandbox open; on Windows no one can remove it while the child
// lives, so a sandbox that goes proves that the run's job ended the child first.
TEST_P(RunEnd, EveryProcessEndsAndOnlyAGoodbyeKeepsTheSandbox) {
    const RunScratch scratch;
    const fs::path sandbox = scratch / ".tmpRun\u00f8";
    const contract::ProgramRun run =
        contract::run_program(kKilledRun, {GetParam().mode, utf8_of(sandbox)});
    ASSERT_EQ(run.error, "");
    const auto child = static_cast<process::ProcessId>(std::strtol(run.out.c_str(), nullptr, 10));
    ASSERT_GT(child, 0) << run.out;
    EXPECT_TRUE(contract::process_gone(child, std::chrono::seconds(20)));
    if (GetParam().sandbox_stays) {
        EXPECT_TRUE(fs::exists(sandbox / "held.txt"));
    } else {
        EXPECT_TRUE(holds_within(std::chrono::seconds(20), [&] { return !fs::exists(sandbox); }));
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, RunEnd,
                         testing::Values(EndedRun{"killed", false}, EndedRun{"dismissed", true}),
                         [](const testing::TestParamInfo<EndedRun>& row) {
                             return std::string(row.param.mode);
                         });

/// An interrupt or a control event and what the run must do with it: its output after the
/// child's process id, and its exit status.
struct InterruptRow {
    Family only;
    const char* mode;
    const char* output;
    unsigned long status;
    /// What Wine writes instead, where it differs: its default handler ends a process on
    /// Ctrl-C with 0, where Windows' ends it with STATUS_CONTROL_C_EXIT.
    const char* wine_output = nullptr;
};

class Interrupt : public testing::TestWithParam<InterruptRow> {};

// The request to stop and the interrupt stop the run in order (their handling, then 128 + the
// signal, its child ended). On Windows a logoff is no request to stop (a service gets it when
// any user logs off), and a child runs on a console of its own: an end by Ctrl-C is its own
// result, reported as such, and its Ctrl-C to "every process on this console" never reaches
// the run.
TEST_P(Interrupt, StopsTheRunOnlyForWhatAsksItToStop) {
    const InterruptRow& row = GetParam();
    const contract::ProgramRun run =
        contract::run_program(contract::beside_this_program("interrupted_run"), {row.mode});
    ASSERT_EQ(run.error, "");
    const std::size_t line_end = run.out.find('\n');
    ASSERT_NE(line_end, std::string::npos) << run.out;
    const auto child = static_cast<process::ProcessId>(std::strtol(run.out.c_str(), nullptr, 10));
    ASSERT_GT(child, 0) << run.out;
    EXPECT_EQ(run.out.substr(line_end + 1),
              contract::under_wine() && row.wine_output != nullptr ? row.wine_output : row.output);
    EXPECT_EQ(run.exit_code, row.status);
    EXPECT_TRUE(contract::process_gone(child, std::chrono::seconds(20)));
}

const InterruptRow kInterruptRows[] = {
    {Family::every, "stop", "interrupted by 15\n", 143},
    {Family::every, "interrupt", "interrupted by 2\n", 130},
    {Family::win32, "logoff", "not taken\n", 0},
    {Family::win32, "child-died",
     "the child's end was reported: 0xC000013A (STATUS_CONTROL_C_EXIT)\n"
     "interrupted by 15\n",
     143},
    {Family::win32, "tool-ctrl-c",
     "the child's end was reported: 0xC000013A (STATUS_CONTROL_C_EXIT)\n", 0,
     "the child's end was reported: 0\n"},
};

/// The rows of the table that hold for this build's family.
std::vector<InterruptRow> interrupt_rows_here() {
    std::vector<InterruptRow> rows;
    for (const InterruptRow& row : kInterruptRows) {
        if (holds_here(row.only)) rows.push_back(row);
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Events, Interrupt, testing::ValuesIn(interrupt_rows_here()),
                         [](const testing::TestParamInfo<InterruptRow>& row) {
                             std::string name = row.param.mode;
                             std::erase(name, '-');
                             return name;
                         });

}  // namespace
