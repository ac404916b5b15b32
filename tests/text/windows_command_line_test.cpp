// The Windows command line: a table of awkward arguments must come back byte for byte when the
// line is split by the C runtime's rules. The splitter below is written from those rules alone
// (Microsoft's "Parsing C command-line arguments"), not from the quoting code; the cross build
// also runs the table through a real CreateProcessW under Wine (tests/windows).

#include "text/windows_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "tests/text/awkward_arguments.h"

namespace {

using support::kAwkward;

/// argv as the C runtime splits `line`: the program's name up to the next quote (when it starts
/// with one) or blank; then arguments split at blanks outside quotes, where 2n backslashes and a
/// quote are n backslashes and a quote that opens or closes, 2n+1 backslashes and a quote are n
/// backslashes and a quote, other backslashes are themselves, and "" inside quotes is a quote.
std::vector<std::string> split_like_the_c_runtime(std::string_view line) {
    std::vector<std::string> argv;
    std::size_t i = 0;
    std::string program;
    if (!line.empty() && line[0] == '"') {
        const std::size_t close = line.find('"', 1);
        program = std::string(line.substr(1, close - 1));
        i = close == std::string_view::npos ? line.size() : close + 1;
    } else {
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') program += line[i++];
    }
    argv.push_back(program);
    for (;;) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i == line.size()) return argv;
        std::string arg;
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            std::size_t backslashes = 0;
            while (i < line.size() && line[i] == '\\') ++backslashes, ++i;
            if (i < line.size() && line[i] == '"') {
                arg.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    arg += '"';
                } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    arg += '"';
                    ++i;
                } else {
                    quoted = !quoted;
                }
                ++i;
            } else {
                arg.append(backslashes, '\\');
                if (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
                    arg += line[i++];
                }
            }
        }
        argv.push_back(arg);
    }
}

TEST(WindowsCommandLine, EveryAwkwardArgumentComesBackByteForByte) {
    const std::string program = "C:\\Users\\Zoë\\AppData\\Local\\Temp\\.tmpab12CD\\vorl.exe";
    std::vector<std::string> expected{program};
    expected.insert(expected.end(), kAwkward.begin(), kAwkward.end());
    EXPECT_EQ(split_like_the_c_runtime(text::windows_command_line(program, kAwkward)), expected);
    for (const std::string& arg : kAwkward) {
        EXPECT_EQ(split_like_the_c_runtime(text::windows_command_line(program, {arg})),
                  (std::vector<std::string>{program, arg}))
            << text::quote_windows_argument(arg);
    }
}

TEST(WindowsCommandLine, QuotesOnlyWhatNeedsIt) {
    const std::pair<std::string, std::string> kCases[] = {
        {"plain", "plain"},     {"C:\\no\\blank\\", "C:\\no\\blank\\"},
        {"", "\"\""},           {"a b\\", "\"a b\\\\\""},
        {"a\"b", "\"a\\\"b\""}, {"a\\\"b", "\"a\\\\\\\"b\""},
    };
    for (const auto& [arg, line] : kCases) EXPECT_EQ(text::quote_windows_argument(arg), line);
}

// Windows drops a name's trailing dots and spaces before it opens the file: a name that ends in
// ".bat." is a batch file, and must not be started as a program with the C runtime's quoting,
// where cmd.exe would run what follows an "&" in an argument.
TEST(WindowsCommandLine, BatchFilesAreKnownByTheNameWindowsResolves) {
    const std::pair<std::string_view, bool> kNames[] = {
        {"C:\\tools\\vorl.CMD", true},
        {"vorl.bat", true},
        {"x.bat.", true},
        {"x.bat ", true},
        {"x.BAT. .", true},
        {"C:\\a b\\x.cmd...", true},
        {"vorl.exe", false},
        {"vorl.exe. ", false},
        {"x.bat.exe", false},
        {"x.bat\\", false},
        {"C:\\x.bat\\vorl", false},
        {"x.ba t", false},
    };
    for (const auto& [name, batch] : kNames) EXPECT_EQ(text::is_batch_file(name), batch) << name;
}

TEST(WindowsCommandLine, ResolvedEndDropsTrailingDotsAndSpacesOfTheLastName) {
    const std::pair<std::string_view, std::string_view> kPaths[] = {
        {"x.bat.", "x.bat"},      {"x.bat ", "x.bat"},
        {"x.BAT. .", "x.BAT"},    {"C:\\d. \\x. ", "C:\\d. \\x"},
        {"C:\\d\\", "C:\\d\\"},   {"C:\\d\\..", "C:\\d\\.."},
        {"C:\\d\\.", "C:\\d\\."}, {"C:\\d\\ . ", "C:\\d\\"},
        {"plain", "plain"},
    };
    for (const auto& [path, resolved] : kPaths)
        EXPECT_EQ(text::windows_resolved_end(path), resolved) << path;
}

TEST(WindowsCommandLine, BatchFilesGoThroughCmdWithEveryArgumentQuoted) {
    const auto line =
        text::batch_command_line("C:\\Windows\\system32\\cmd.exe", "C:\\my tools\\vorl.cmd",
                                 {"send", "a & b", "(x) | y > z ^", "dir\\"});
    ASSERT_TRUE(std::holds_alternative<std::string>(line));
    EXPECT_EQ(std::get<std::string>(line),
              "\"C:\\Windows\\system32\\cmd.exe\" /d /e:on /v:off /s /c "
              "\"\"C:\\my tools\\vorl.cmd\" \"send\" \"a & b\" \"(x) | y > z ^\" \"dir\\\\\"\"");
}

TEST(WindowsCommandLine, BatchFilesRefuseWhatCmdWouldChange) {
    const std::vector<std::string> kUnsafe = {"say \"hi\"", "%PATH%", "50%",
                                              "two\nlines", "cr\r",   std::string("nul\0x", 5)};
    for (const std::string& arg : kUnsafe) {
        const auto line = text::batch_command_line("cmd.exe", "vorl.cmd", {"send", arg});
        ASSERT_TRUE(std::holds_alternative<text::UnsafeBatchArgument>(line)) << arg;
        EXPECT_TRUE(std::get<text::UnsafeBatchArgument>(line).reason.starts_with(
            "argument 2 cannot be passed to a batch file: it holds "))
            << std::get<text::UnsafeBatchArgument>(line).reason;
    }
    EXPECT_TRUE(std::holds_alternative<text::UnsafeBatchArgument>(
        text::batch_command_line("cmd.exe", "C:\\100%\\vorl.cmd", {})));
}

}  // namespace
