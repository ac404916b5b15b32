// Windows only: the command-line table of tests/text, through a real CreateProcessW: a program
// that echoes its argv must get every awkward argument byte for byte, started directly and
// through a batch file (cmd.exe).

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "tests/process/probe.h"
#include "tests/text/awkward_arguments.h"
#include "text/windows_command_line.h"

namespace {

using contract::beside_this_program;
using contract::utf8_of;

std::string system_program(const wchar_t* name) {
    wchar_t folder[MAX_PATH];
    ::GetSystemDirectoryW(folder, MAX_PATH);
    return utf8_of(std::filesystem::path(folder) / name);
}

/// Starts `application` with `command_line` and returns what it wrote, split at the NULs.
std::vector<std::string> run_and_split(const std::string& application,
                                       const std::string& command_line) {
    const contract::ProgramRun run = contract::run_command_line(application, command_line);
    if (!run.error.empty()) return {run.error};
    const std::string& out = run.out;
    std::vector<std::string> args;
    std::size_t start = 0;
    for (std::size_t end; (end = out.find('\0', start)) != std::string::npos; start = end + 1) {
        args.push_back(out.substr(start, end - start));
    }
    if (start != out.size()) args.push_back("unterminated: " + out.substr(start));
    return args;
}

TEST(CreateProcessW, EveryAwkwardArgumentReachesTheProgramByteForByte) {
    const std::string echo = beside_this_program("echo_argv");
    EXPECT_EQ(run_and_split(echo, text::windows_command_line(echo, support::kAwkward)),
              support::kAwkward);
}

TEST(CreateProcessW, ABatchFileGetsEverySafeArgumentByteForByte) {
    const contract::ScratchFolder folder("vorl command line \u00e9");
    const std::filesystem::path batch = folder / "echo args.cmd";
    {
        std::ofstream script(batch, std::ios::binary);
        script << "@\"" << beside_this_program("echo_argv") << "\" %*\r\n";
    }
    std::vector<std::string> safe;
    for (const std::string& arg : support::kAwkward) {
        if (arg.find_first_of("\"%\r\n") == std::string::npos) safe.push_back(arg);
    }
    const auto line = text::batch_command_line(system_program(L"cmd.exe"), utf8_of(batch), safe);
    ASSERT_TRUE(std::holds_alternative<std::string>(line));
    EXPECT_EQ(run_and_split(system_program(L"cmd.exe"), std::get<std::string>(line)), safe);
}

}  // namespace
