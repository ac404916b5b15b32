#include "text/shell_quote.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/shell_output.h"

namespace {

// Each word comes out as the same bytes when a shell reads it back: the single-quoted forms
// through the system's sh, the $'...' forms (control characters, invalid UTF-8) through bash.
TEST(ShellQuote, QuotesWordsSoThatAShellReadsThemBack) {
    const struct {
        std::string word;
        std::string quoted;
    } cases[] = {
        {"deliver", "deliver"},
        {"/tmp/.tmpAb12Cd/.qel", "/tmp/.tmpAb12Cd/.qel"},
        {"--setup", "--setup"},
        {"HOME=/tmp/x", "HOME=/tmp/x"},
        {"", "''"},
        {"two words", "'two words'"},
        {"it's", "'it'\\''s'"},
        {"'", "''\\'''"},
        {"$HOME and `ls`", "'$HOME and `ls`'"},
        {"back\\slash", "'back\\slash'"},
        {"*?[a]~!#&;|<>(){}\"", "'*?[a]~!#&;|<>(){}\"'"},
        {"caf\xC3\xA9 \xE2\x82\xAC", "'caf\xC3\xA9 \xE2\x82\xAC'"},
        {"line\nnext\t'x'\\", "$'line\\012next\\011\\'x\\'\\\\'"},
        {"esc\x1B[0m", "$'esc\\033[0m'"},
        {"caf\xC3\xA9\x7F", "$'caf\xC3\xA9\\177'"},
        {"c1 \xC2\x9B", "$'c1 \\302\\233'"},
        {"bad\xFF\xC3", "$'bad\\377\\303'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::shell_quote(c.word), c.quoted) << c.word;
        const std::string echo = "printf %s " + c.quoted;
        const std::string line =
            c.quoted.starts_with("$'") ? "bash -c " + text::shell_quote(echo) : echo;
        EXPECT_EQ(support::shell_output(line), c.word) << line;
    }
}

}  // namespace
