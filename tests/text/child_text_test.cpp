// What cannot reach a program unchanged is refused, naming the part: bytes that are not UTF-8
// for a Windows program (the wide API would get U+FFFD), a NUL (the string would end there), a
// variable name that is empty or holds "=" (its entry would be split there).

#include "text/child_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using text::VariableChanges;

const std::string kNul("a\0b", 3);
const std::string kBadUtf8 = "caf\xE9";  // Latin-1, not UTF-8

TEST(WindowsChildText, RefusesWhatWouldChangeNamingThePart) {
    const struct {
        const char* what;
        std::string program;
        std::vector<std::string> args;
        VariableChanges env;
        std::optional<std::string> problem;
    } cases[] = {
        {"all fits",
         "C:\\tools\\vörl.exe",
         {"", "two words", "日本語", "a=b"},
         {{"HOME", "C:\\Users\\Zoë"}, {"GONE", std::nullopt}, {"EMPTY", ""}},
         std::nullopt},
        {"program not UTF-8",
         "C:\\" + kBadUtf8 + ".exe",
         {},
         {},
         "the program's path cannot be passed to a Windows program: it is not valid UTF-8"},
        {"argument not UTF-8",
         "vorl.exe",
         {"send", kBadUtf8},
         {},
         "argument 2 cannot be passed to a Windows program: it is not valid UTF-8"},
        {"argument with a NUL",
         "vorl.exe",
         {kNul},
         {},
         "argument 1 cannot be passed to a Windows program: it holds a NUL"},
        {"name with =",
         "vorl.exe",
         {},
         {{"A=B", "x"}},
         "variable \"A=B\" cannot be passed to a Windows program: its name holds a \"=\""},
        {"removal of a name with =",
         "vorl.exe",
         {},
         {{"=C:", std::nullopt}},
         "variable \"=C:\" cannot be passed to a Windows program: its name holds a \"=\""},
        {"empty name",
         "vorl.exe",
         {},
         {{"", "x"}},
         "variable \"\" cannot be passed to a Windows program: its name is empty"},
        {"name with a NUL",
         "vorl.exe",
         {},
         {{kNul, "x"}},
         "variable \"a\\0b\" cannot be passed to a Windows program: its name holds a NUL"},
        {"value not UTF-8",
         "vorl.exe",
         {},
         {{"HOME", kBadUtf8}},
         "variable \"HOME\" cannot be passed to a Windows program: its value is not valid UTF-8"},
        {"value with a NUL",
         "vorl.exe",
         {},
         {{"HOME", kNul}},
         "variable \"HOME\" cannot be passed to a Windows program: its value holds a NUL"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::windows_command_problem(c.program, c.args, c.env), c.problem) << c.what;
    }
}

// A POSIX program takes any bytes but a NUL; its environment entries split at "=" as well.
TEST(PosixChildText, RefusesANulAndBrokenNamesOnly) {
    const struct {
        const char* what;
        std::vector<std::string> args;
        VariableChanges env;
        std::optional<std::string> problem;
    } cases[] = {
        {"all fits, bytes that are not UTF-8 too",
         {"", kBadUtf8, "a=b"},
         {{"HOME", kBadUtf8}, {"GONE", std::nullopt}, {"EMPTY", ""}},
         std::nullopt},
        {"argument with a NUL",
         {"send", kNul},
         {},
         "argument 2 cannot be passed to a program: it holds a NUL"},
        {"name with =",
         {},
         {{"A=B", "x"}},
         "variable \"A=B\" cannot be passed to a program: its name holds a \"=\""},
        {"empty name",
         {},
         {{"", std::nullopt}},
         "variable \"\" cannot be passed to a program: its name is empty"},
        {"value with a NUL",
         {},
         {{"HOME", kNul}},
         "variable \"HOME\" cannot be passed to a program: its value holds a NUL"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text::posix_command_problem("/usr/bin/vorl", c.args, c.env), c.problem) << c.what;
    EXPECT_EQ(text::posix_command_problem("/usr/bin/" + kNul, {}, {}),
              "the program's path cannot be passed to a program: it holds a NUL");
}

}  // namespace
