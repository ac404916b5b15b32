// Starting and ending children through the process layer on Windows: arguments and environment
// changes that reach the child as given, both output streams read to their end, exit codes as
// the POSIX build shows them, a kill that ends the child's whole tree, and batch files.

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "process/child_registry.h"
#include "process/child_streams.h"
#include "process/error_dialogs.h"
#include "process/exit_status.h"
#include "process/pipe_drain.h"
#include "process/subprocess.h"
#include "process/win32/wide_text.h"
#include "tests/text/awkward_arguments.h"
#include "tests/windows/run_program.h"

namespace {

namespace fs = std::filesystem;
using process::OutputStream;

const std::string kChild = windows_tests::beside_this_program(L"test_child.exe");
const std::string kEcho = windows_tests::beside_this_program(L"echo_argv.exe");

/// What a child wrote and how it ended, served on this thread to the end of both streams.
struct Ran {
    std::string out;
    std::string err;
    process::StreamsEnd served;
    process::ExitStatus status;
};

Ran run(const process::SpawnPlan& plan, std::string_view input = "") {
    auto child = process::Subprocess::spawn(plan);
    if (!child.ok()) throw std::runtime_error(child.error().description);
    process::ChildOutput output;
    auto served = process::serve_streams(child.value(), input, std::nullopt, output);
    if (!served.ok()) throw std::runtime_error(served.error().description);
    auto status = child.value().wait();
    if (!status.ok()) throw std::runtime_error(status.error().description);
    return {output.take(OutputStream::standard_output).bytes,
            output.take(OutputStream::standard_error).bytes, served.value(), status.value()};
}

std::vector<std::string> split_at_nuls(const std::string& out) {
    std::vector<std::string> args;
    std::size_t start = 0;
    for (std::size_t end; (end = out.find('\0', start)) != std::string::npos; start = end + 1)
        args.push_back(out.substr(start, end - start));
    return args;
}

TEST(Spawn, AwkwardArgumentsReachTheChildByteForByte) {
    const Ran ran = run({kEcho, support::kAwkward, {}, false});
    EXPECT_EQ(split_at_nuls(ran.out), support::kAwkward);
}

TEST(Spawn, EnvironmentChangesApplyInOrderAndNamesIgnoreCase) {
    ::SetEnvironmentVariableW(L"VORL_SPAWN_OWN", L"kept");
    ::SetEnvironmentVariableW(L"VORL_SPAWN_GONE", L"here");
    ::SetEnvironmentVariableW(L"VORL_SPAWN_\u00c4RGER", L"kept");
    struct Row {
        process::EnvChanges changes;
        const char* name;
        std::string expected;
    };
    const Row rows[] = {
        {{}, "VORL_SPAWN_OWN", "kept"},
        {{{"VORL_SPAWN_NEW", "Zoë Ångström=日本語"}}, "VORL_SPAWN_NEW", "Zoë Ångström=日本語"},
        {{{"VORL_SPAWN_NEW", ""}}, "VORL_SPAWN_NEW", ""},
        {{{"vorl_spawn_gone", std::nullopt}}, "VORL_SPAWN_GONE", "<unset>"},
        {{{"VORL_SPAWN_OWN", "first"}, {"Vorl_Spawn_Own", "second"}}, "VORL_SPAWN_OWN", "second"},
        {{{"VORL_SPAWN_OWN", "set"}, {"VORL_SPAWN_OWN", std::nullopt}},
         "VORL_SPAWN_OWN",
         "<unset>"},
        // Letters beyond ASCII match in either case too, as Windows matches them.
        {{{"vorl_spawn_\u00e4rger", "second"}}, "VORL_SPAWN_\u00c4RGER", "second"},
        {{{"vorl_spawn_\u00e4rger", std::nullopt}}, "VORL_SPAWN_\u00c4RGER", "<unset>"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(run({kChild, {"env", row.name}, row.changes, false}).out, row.expected)
            << row.name;
    }
}

TEST(Spawn, StandardInputIsThePipeOrNothing) {
    EXPECT_EQ(run({kChild, {"cat"}, {}, true}, "line one\nline two\n").out, "line one\nline two\n");
    EXPECT_EQ(run({kChild, {"cat"}, {}, false}).out, "");
}

// A child without input is not told it has a terminal (NUL is a character device, which the C
// runtime takes for a console): it gets an empty pipe, as a CI job gives it.
TEST(Spawn, NoChildSeesATerminalOnItsInput) {
    for (const bool piped : {true, false})
        EXPECT_EQ(run({kChild, {"isatty"}, {}, piped}).out, "0") << "piped: " << piped;
}

// Runtimes ask for the state of their standard handles and set it; the child's pipe ends carry
// the attribute rights that CreatePipe's ends have, without which both calls are refused.
TEST(Spawn, AChildMayQueryAndSetItsPipes) {
    for (const bool piped : {true, false})
        EXPECT_EQ(run({kChild, {"pipe-state"}, {}, piped}).out, "ok") << "piped: " << piped;
}

// What would reach the child changed is refused before anything starts, naming what it is.
TEST(Spawn, RefusesWhatWouldReachTheChildChanged) {
    const struct {
        std::vector<std::string> args;
        process::EnvChanges env;
        const char* reason;
    } rows[] = {
        {{"env", std::string("a\0b", 3)},
         {},
         "argument 2 cannot be passed to a Windows program: it holds a NUL"},
        {{"env", "caf\xE9"},
         {},
         "argument 2 cannot be passed to a Windows program: it is not valid UTF-8"},
        {{"env", "X"},
         {{"A=B", "1"}},
         "variable \"A=B\" cannot be passed to a Windows program: its name holds a \"=\""},
        {{"env", "X"},
         {{"", "1"}},
         "variable \"\" cannot be passed to a Windows program: its name is empty"},
    };
    for (const auto& row : rows) {
        auto refused = process::Subprocess::spawn({kChild, row.args, row.env, false});
        ASSERT_FALSE(refused.ok()) << row.reason;
        EXPECT_EQ(refused.error().description, "cannot start " + kChild + ": " + row.reason);
    }
}

// A crash ends the child with the status Windows gives it, which reads as such.
TEST(Spawn, ACrashEndsTheChildWithItsStatus) {
    const Ran crashed = run({kChild, {"crash"}, {}, false});
    EXPECT_EQ(crashed.status.code(), static_cast<std::int32_t>(0xC0000005u));
    EXPECT_EQ(process::exit_code_text(*crashed.status.code()),
              "0xC0000005 (STATUS_ACCESS_VIOLATION)");
}

// The error mode that keeps Windows from opening a window when a program crashes or misses a
// library reaches every child.
TEST(Spawn, ChildrenInheritTheErrorModeThatOpensNoWindow) {
    if (windows_tests::under_wine()) GTEST_SKIP() << "Wine passes no error mode to a child";
    process::turn_off_error_dialogs();
    const DWORD inherited =
        std::strtoul(run({kChild, {"error-mode"}, {}, false}).out.c_str(), nullptr, 16);
    EXPECT_EQ(inherited & (SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX),
              DWORD{SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX});
}

/// Well beyond what a pipe holds, so a reader that stalls on one stream stalls the child.
constexpr std::size_t kFlood = 8u << 20;

TEST(Spawn, BothStreamsAreReadToTheirEndWhileTheChildWritesBoth) {
    const Ran ran = run({kChild, {"flood", std::to_string(kFlood)}, {}, false});
    EXPECT_EQ(ran.served, process::StreamsEnd::closed);
    EXPECT_EQ(ran.out, std::string(kFlood, 'o'));
    EXPECT_EQ(ran.err, std::string(kFlood, 'e'));
    EXPECT_TRUE(ran.status.success());
}

TEST(PipeDrain, ReadsBothStreamsToTheirEndAndNotesTheExit) {
    auto child = process::Subprocess::spawn({kChild, {"flood", std::to_string(kFlood)}, {}, false});
    ASSERT_TRUE(child.ok()) << child.error().description;
    auto drain = process::PipeDrain::start(std::move(child).value());
    ASSERT_TRUE(drain.ok()) << drain.error().description;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const std::optional<process::ChildEnd> end = drain.value().wait_for_end(deadline);
    ASSERT_TRUE(end && end->status) << (end ? end->error : "no end within a minute");
    EXPECT_TRUE(end->status->success());
    for (const auto stream : {OutputStream::standard_output, OutputStream::standard_error})
        EXPECT_TRUE(drain.value().output().wait_for_end(stream, deadline));
    EXPECT_EQ(drain.value().output().copy(OutputStream::standard_output).bytes.size(), kFlood);
    EXPECT_EQ(drain.value().output().copy(OutputStream::standard_error).bytes.size(), kFlood);
}

TEST(Spawn, ExitCodesReadAsThePosixBuildShowsThem) {
    struct Row {
        const char* code;
        std::int32_t expected;
        const char* text;
    };
    const Row rows[] = {
        {"0", 0, "ExitStatus(ExitStatus(0))"},
        {"1", 1, "ExitStatus(ExitStatus(1))"},
        {"255", 255, "ExitStatus(ExitStatus(255))"},
        {"256", 256, "ExitStatus(ExitStatus(256))"},
        {"70000", 70000, "ExitStatus(ExitStatus(70000))"},
        // A status the system gives a crashed program: negative as an int, shown unsigned.
        {"0xC0000005", static_cast<std::int32_t>(0xC0000005u),
         "ExitStatus(ExitStatus(3221225477))"},
    };
    for (const Row& row : rows) {
        const process::ExitStatus status = run({kChild, {"exit", row.code}, {}, false}).status;
        EXPECT_EQ(status.code(), row.expected) << row.code;
        EXPECT_EQ(status.to_string(), row.text);
    }
}

bool has_ended(DWORD pid, DWORD wait_ms = 10000) {
    const HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (process == nullptr) return true;
    const bool ended = ::WaitForSingleObject(process, wait_ms) == WAIT_OBJECT_0;
    ::CloseHandle(process);
    return ended;
}

/// A child that has started a grandchild, and the grandchild's process id.
struct Tree {
    process::Subprocess child;
    DWORD grandchild;
};

Tree start_tree(const fs::path& pid_file) {
    fs::remove(pid_file);
    auto child = process::Subprocess::spawn(
        {kChild, {"tree", process::utf8_from_wide(pid_file.wstring())}, {}, false});
    if (!child.ok()) throw std::runtime_error(child.error().description);
    std::error_code missing;
    for (int waited = 0; waited < 300; ++waited) {
        if (fs::exists(pid_file, missing) && fs::file_size(pid_file, missing) > 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::ifstream file(pid_file);
    DWORD grandchild = 0;
    file >> grandchild;
    if (grandchild == 0) throw std::runtime_error("the grandchild did not start");
    return {std::move(child).value(), grandchild};
}

TEST(Spawn, KillEndsTheChildAndWhatItStarted) {
    const fs::path pid_file = fs::temp_directory_path() / L"vorl spawn tree.pid";
    Tree tree = start_tree(pid_file);
    ASSERT_TRUE(tree.child.kill().ok());
    auto status = tree.child.wait();
    ASSERT_TRUE(status.ok()) << status.error().description;
    EXPECT_FALSE(status.value().success());
    // Gone by the time the reap returns, so that none of its files is still open.
    EXPECT_TRUE(has_ended(tree.grandchild, 0));
    fs::remove(pid_file);
}

/// A folder with blanks and non-ASCII letters holding a batch file `name` that runs echo_argv.
class BatchFile {
  public:
    explicit BatchFile(const wchar_t* name)
        : folder_(fs::temp_directory_path() / L"vorl spawn \u00e9t\u00e9"), name_(name) {
        fs::create_directories(folder_);
        std::ofstream script(path(), std::ios::binary);
        script << "@\"" << kEcho << "\" %*\r\n";
    }
    ~BatchFile() {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    fs::path path() const { return folder_ / name_; }

  private:
    fs::path folder_;
    const wchar_t* name_;
};

// A batch file runs through cmd.exe with its arguments intact, also when it is named with the
// trailing dots and spaces that Windows drops: taken for a program, it would get the C
// runtime's quoting, which leaves cmd.exe's "&" free to start a command.
TEST(Spawn, ABatchFileRunsThroughCmdWithItsArgumentsIntact) {
    const struct {
        const wchar_t* file;
        const char* suffix;
    } rows[] = {
        {L"echo args.cmd", ""},
        {L"echo args.bat", "."},
        {L"echo args.bat", " "},
        {L"echo args.BAT", ". ."},
    };
    std::vector<std::string> safe;
    for (const std::string& arg : support::kAwkward) {
        if (arg.find_first_of("\"%\r\n") == std::string::npos) safe.push_back(arg);
    }
    for (const auto& row : rows) {
        const BatchFile batch(row.file);
        const std::string program = process::utf8_from_wide(batch.path().wstring()) + row.suffix;
        EXPECT_EQ(split_at_nuls(run({program, safe, {}, false}).out), safe) << program;
        // An argument cmd.exe would change is refused, and nothing starts.
        for (const char* unsafe : {"100%", "\"&echo injected"}) {
            auto refused = process::Subprocess::spawn({program, {unsafe}, {}, false});
            ASSERT_FALSE(refused.ok()) << program << " " << unsafe;
            EXPECT_NE(refused.error().description.find("cannot be passed to a batch file"),
                      std::string::npos)
                << refused.error().description;
        }
    }
}

// Registered last of the tests that start children: after the run's end, whatever is started is
// killed at once.
TEST(RunEnd, EndingAllChildrenEndsEveryTree) {
    const fs::path pid_file = fs::temp_directory_path() / L"vorl spawn all.pid";
    Tree tree = start_tree(pid_file);
    const DWORD child = static_cast<DWORD>(tree.child.pid());
    process::end_all_children();
    EXPECT_TRUE(has_ended(child));
    EXPECT_TRUE(has_ended(tree.grandchild));
    fs::remove(pid_file);
}

}  // namespace
