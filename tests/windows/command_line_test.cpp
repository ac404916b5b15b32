// The command-line table of tests/process, through a real CreateProcessW: a program that
// echoes its argv must get every awkward argument byte for byte, started directly and through
// a batch file (cmd.exe).

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "process/win32/wide_text.h"
#include "tests/text/awkward_arguments.h"
#include "tests/windows/run_program.h"
#include "text/windows_command_line.h"

namespace {

using process::utf8_from_wide;
using process::wide_from_utf8;
using windows_tests::beside_this_program;

std::string system_program(const wchar_t* name) {
    wchar_t folder[MAX_PATH];
    ::GetSystemDirectoryW(folder, MAX_PATH);
    return utf8_from_wide((std::filesystem::path(folder) / name).wstring());
}

/// Starts `application` with `command_line` and returns what it wrote, split at the NULs.
std::vector<std::string> run_and_split(const std::string& application,
                                       const std::string& command_line) {
    const windows_tests::ProgramRun run = windows_tests::run_program(application, command_line);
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
    const std::string echo = beside_this_program(L"echo_argv.exe");
    EXPECT_EQ(run_and_split(echo, text::windows_command_line(echo, support::kAwkward)),
              support::kAwkward);
}

TEST(CreateProcessW, ABatchFileGetsEverySafeArgumentByteForByte) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / L"vorl command line \u00e9";
    std::filesystem::create_directories(folder);
    const std::filesystem::path batch = folder / L"echo args.cmd";
    {
        std::ofstream script(batch, std::ios::binary);
        script << "@\"" << beside_this_program(L"echo_argv.exe") << "\" %*\r\n";
    }
    std::vector<std::string> safe;
    for (const std::string& arg : support::kAwkward) {
        if (arg.find_first_of("\"%\r\n") == std::string::npos) safe.push_back(arg);
    }
    const auto line =
        text::batch_command_line(system_program(L"cmd.exe"), utf8_from_wide(batch.wstring()), safe);
    ASSERT_TRUE(std::holds_alternative<std::string>(line));
    EXPECT_EQ(run_and_split(system_program(L"cmd.exe"), std::get<std::string>(line)), safe);
    std::filesystem::remove_all(folder);
}

}  // namespace
