// Starting and ending children through the process layer: arguments and environment changes
// that reach the child as given (or are refused before anything starts), standard input piped
// or empty, both output streams read to their end, exit codes, a crash, a kill that ends the
// child's whole tree, and the end of every child at the run's end. Windows' rows: batch files
// through cmd.exe, the error mode and the pipes' state a child inherits.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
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
#include "process/environment.h"
#include "process/error_dialogs.h"
#include "process/exit_status.h"
#include "process/pipe_drain.h"
#include "process/subprocess.h"
#include "tests/process/family.h"
#include "tests/process/probe.h"
#include "tests/text/awkward_arguments.h"

namespace {

namespace fs = std::filesystem;
using contract::Family;
using contract::holds_here;
using process::OutputStream;

const std::string kChild = contract::beside_this_program("contract_child");
const std::string kEcho = contract::beside_this_program("echo_argv");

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

// Changes apply in order over this process's environment, which they leave alone; Windows
// matches names in either case (letters beyond ASCII too), POSIX byte for byte.
TEST(Spawn, EnvironmentChangesApplyInOrder) {
    const contract::ScopedVariable own("VORL_SPAWN_OWN", "kept");
    const contract::ScopedVariable gone("VORL_SPAWN_GONE", "here");
    const contract::ScopedVariable other("VORL_SPAWN_\u00c4RGER", "kept");
    struct EnvRow {
        Family only;
        process::EnvChanges changes;
        const char* name;
        std::string expected;
    };
    const EnvRow rows[] = {
        {Family::every, {}, "VORL_SPAWN_OWN", "kept"},
        {Family::every,
         {{"VORL_SPAWN_NEW", "Zoë Ångström=日本語"}},
         "VORL_SPAWN_NEW",
         "Zoë Ångström=日本語"},
        {Family::every, {{"VORL_SPAWN_NEW", ""}}, "VORL_SPAWN_NEW", ""},
        {Family::every, {{"VORL_SPAWN_GONE", std::nullopt}}, "VORL_SPAWN_GONE", "<unset>"},
        {Family::every,
         {{"VORL_SPAWN_OWN", "set"}, {"VORL_SPAWN_OWN", std::nullopt}},
         "VORL_SPAWN_OWN",
         "<unset>"},
        {Family::win32, {{"vorl_spawn_gone", std::nullopt}}, "VORL_SPAWN_GONE", "<unset>"},
        {Family::win32,
         {{"VORL_SPAWN_OWN", "first"}, {"Vorl_Spawn_Own", "second"}},
         "VORL_SPAWN_OWN",
         "second"},
        {Family::win32, {{"vorl_spawn_\u00e4rger", "second"}}, "VORL_SPAWN_\u00c4RGER", "second"},
        {Family::win32,
         {{"vorl_spawn_\u00e4rger", std::nullopt}},
         "VORL_SPAWN_\u00c4RGER",
         "<unset>"},
        {Family::posix, {{"vorl_spawn_gone", std::nullopt}}, "VORL_SPAWN_GONE", "here"},
        {Family::posix, {{"Vorl_Spawn_Own", "other"}}, "VORL_SPAWN_OWN", "kept"},
    };
    for (const EnvRow& row : rows) {
        if (!holds_here(row.only)) continue;
        EXPECT_EQ(run({kChild, {"env", row.name}, row.changes, false}).out, row.expected)
            << row.name;
    }
    EXPECT_EQ(process::environment_variable("VORL_SPAWN_GONE"), "here");
}

TEST(Spawn, StandardInputIsThePipeOrNothing) {
    EXPECT_EQ(run({kChild, {"cat"}, {}, true}, "line one\nline two\n").out, "line one\nline two\n");
    EXPECT_EQ(run({kChild, {"cat"}, {}, false}).out, "");
}

// A child without input is not told it has a terminal (on Windows NUL is a character device,
// which the C runtime takes for a console): it gets an empty input, as a CI job gives it.
TEST(Spawn, NoChildSeesATerminalOnItsInput) {
    for (const bool piped : {true, false})
        EXPECT_EQ(run({kChild, {"isatty"}, {}, piped}).out, "0") << "piped: " << piped;
}

// What would reach the child changed is refused before anything starts, naming what it is.
TEST(Spawn, RefusesWhatWouldReachTheChildChanged) {
    const struct {
        Family only;
        std::vector<std::string> args;
        process::EnvChanges env;
        const char* reason;
    } rows[] = {
        {Family::win32,
         {"env", std::string("a\0b", 3)},
         {},
         "argument 2 cannot be passed to a Windows program: it holds a NUL"},
        {Family::win32,
         {"env", "caf\xE9"},
         {},
         "argument 2 cannot be passed to a Windows program: it is not valid UTF-8"},
        {Family::win32,
         {"env", "X"},
         {{"A=B", "1"}},
         "variable \"A=B\" cannot be passed to a Windows program: its name holds a \"=\""},
        {Family::win32,
         {"env", "X"},
         {{"", "1"}},
         "variable \"\" cannot be passed to a Windows program: its name is empty"},
        {Family::posix,
         {"env", std::string("a\0b", 3)},
         {},
         "argument 2 cannot be passed to a program: it holds a NUL"},
        {Family::posix,
         {"env", "X"},
         {{"A=B", "1"}},
         "variable \"A=B\" cannot be passed to a program: its name holds a \"=\""},
        {Family::posix,
         {"env", "X"},
         {{"X", std::string("a\0b", 3)}},
         "variable \"X\" cannot be passed to a program: its value holds a NUL"},
    };
    for (const auto& row : rows) {
        if (!holds_here(row.only)) continue;
        auto refused = process::Subprocess::spawn({kChild, row.args, row.env, false});
        ASSERT_FALSE(refused.ok()) << row.reason;
        EXPECT_EQ(refused.error().description, "cannot start " + kChild + ": " + row.reason);
    }
    // Bytes that are not UTF-8 reach a POSIX program as they are.
    if (holds_here(Family::posix)) {
        EXPECT_EQ(run({kChild, {"env", "X"}, {{"X", "caf\xE9"}}, false}).out, "caf\xE9");
    }
}

// A crash ends the child with what its system says of one, which reads as such.
TEST(Spawn, ACrashEndsTheChildWithItsStatus) {
    const Ran crashed = run({kChild, {"crash"}, {}, false});
    if (holds_here(Family::win32)) {
        EXPECT_EQ(crashed.status.code(), static_cast<std::int32_t>(0xC0000005u));
        EXPECT_EQ(process::exit_code_text(*crashed.status.code()),
                  "0xC0000005 (STATUS_ACCESS_VIOLATION)");
    } else {
        EXPECT_EQ(crashed.status.to_string(),
                  "ExitStatus(signal(" + std::to_string(SIGSEGV) + "))");
        EXPECT_EQ(crashed.status.code(), std::nullopt);
    }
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

// Codes read as their system gives them: POSIX keeps the low 8 bits of an exit code, Windows
// all 32, and a status it gives a crashed program is negative as an int, shown unsigned.
TEST(Spawn, ExitCodesReadAsTheirSystemGivesThem) {
    struct CodeRow {
        Family only;
        const char* code;
        std::int32_t expected;
        const char* text;
    };
    const CodeRow rows[] = {
        {Family::every, "0", 0, "ExitStatus(ExitStatus(0))"},
        {Family::every, "1", 1, "ExitStatus(ExitStatus(1))"},
        {Family::every, "255", 255, "ExitStatus(ExitStatus(255))"},
        {Family::win32, "256", 256, "ExitStatus(ExitStatus(256))"},
        {Family::win32, "70000", 70000, "ExitStatus(ExitStatus(70000))"},
        {Family::win32, "0xC0000005", static_cast<std::int32_t>(0xC0000005u),
         "ExitStatus(ExitStatus(3221225477))"},
        {Family::posix, "256", 0, "ExitStatus(ExitStatus(0))"},
        {Family::posix, "257", 1, "ExitStatus(ExitStatus(1))"},
    };
    for (const CodeRow& row : rows) {
        if (!holds_here(row.only)) continue;
        const process::ExitStatus status = run({kChild, {"exit", row.code}, {}, false}).status;
        EXPECT_EQ(status.code(), row.expected) << row.code;
        EXPECT_EQ(status.to_string(), row.text);
    }
}

/// A child that has started a grandchild, and the grandchild's process id.
struct Tree {
    process::Subprocess child;
    process::ProcessId grandchild;
};

Tree start_tree(const fs::path& pid_file) {
    fs::remove(pid_file);
    auto child =
        process::Subprocess::spawn({kChild, {"tree", contract::utf8_of(pid_file)}, {}, false});
    if (!child.ok()) throw std::runtime_error(child.error().description);
    std::error_code missing;
    for (int waited = 0; waited < 300; ++waited) {
        if (fs::exists(pid_file, missing) && fs::file_size(pid_file, missing) > 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::ifstream file(pid_file);
    process::ProcessId grandchild = 0;
    file >> grandchild;
    if (grandchild == 0) throw std::runtime_error("the grandchild did not start");
    return {std::move(child).value(), grandchild};
}

TEST(Spawn, KillEndsTheChildAndWhatItStarted) {
    const contract::ScratchFolder scratch("vorl spawn tree \u00e9");
    Tree tree = start_tree(scratch / "tree.pid");
    ASSERT_TRUE(tree.child.kill().ok());
    auto status = tree.child.wait();
    ASSERT_TRUE(status.ok()) << status.error().description;
    EXPECT_FALSE(status.value().success());
    // Gone by the time the reap returns on Windows, so that none of its files is still open; on
    // POSIX the kill reaches its process group at once, and the system's reaping follows.
    const auto wait =
        holds_here(Family::win32) ? std::chrono::milliseconds(0) : std::chrono::milliseconds(10000);
    EXPECT_TRUE(contract::process_gone(tree.grandchild, wait));
}

#ifdef _WIN32
// The error mode that keeps Windows from opening a window when a program crashes or misses a
// library reaches every child.
TEST(Spawn, ChildrenInheritTheErrorModeThatOpensNoWindow) {
    if (contract::under_wine()) GTEST_SKIP() << "Wine passes no error mode to a child";
    process::turn_off_error_dialogs();
    const unsigned long inherited =
        std::strtoul(run({kChild, {"error-mode"}, {}, false}).out.c_str(), nullptr, 16);
    // SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX
    EXPECT_EQ(inherited & 0x3UL, 0x3UL);
}

// Runtimes ask for the state of their standard handles and set it; the child's pipe ends carry
// the attribute rights that CreatePipe's ends have, without which both calls are refused.
TEST(Spawn, AChildMayQueryAndSetItsPipes) {
    for (const bool piped : {true, false})
        EXPECT_EQ(run({kChild, {"pipe-state"}, {}, piped}).out, "ok") << "piped: " << piped;
}

/// A folder with blanks and non-ASCII letters holding a batch file `name` that runs echo_argv.
class BatchFile {
  public:
    explicit BatchFile(const char* name) : folder_("vorl spawn \u00e9t\u00e9"), name_(name) {
        std::ofstream script(path(), std::ios::binary);
        script << "@\"" << kEcho << "\" %*\r\n";
    }
    fs::path path() const { return folder_ / name_; }

  private:
    contract::ScratchFolder folder_;
    const char* name_;
};

// A batch file runs through cmd.exe with its arguments intact, also when it is named with the
// trailing dots and spaces that Windows drops: taken for a program, it would get the C
// runtime's quoting, which leaves cmd.exe's "&" free to start a command.
TEST(Spawn, ABatchFileRunsThroughCmdWithItsArgumentsIntact) {
    const struct {
        const char* file;
        const char* suffix;
    } rows[] = {
        {"echo args.cmd", ""},
        {"echo args.bat", "."},
        {"echo args.bat", " "},
        {"echo args.BAT", ". ."},
    };
    std::vector<std::string> safe;
    for (const std::string& arg : support::kAwkward) {
        if (arg.find_first_of("\"%\r\n") == std::string::npos) safe.push_back(arg);
    }
    for (const auto& row : rows) {
        const BatchFile batch(row.file);
        const std::string program = contract::utf8_of(batch.path()) + row.suffix;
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
#endif

// Registered last of the tests that start children: after the run's end, whatever is started is
// killed at once.
TEST(RunEnd, EndingAllChildrenEndsEveryTree) {
    const contract::ScratchFolder scratch("vorl spawn all \u00e9");
    Tree tree = start_tree(scratch / "tree.pid");
    const process::ProcessId child = tree.child.pid();
    process::end_all_children();
    EXPECT_TRUE(contract::process_gone(child, std::chrono::seconds(10)));
    EXPECT_TRUE(contract::process_gone(tree.grandchild, std::chrono::seconds(10)));
}

}  // namespace
