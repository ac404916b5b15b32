// PowerShell quoting: a table of words and their quoted forms, and a round trip of awkward
// words through a reader written from PowerShell's own rules (about_Quoting_Rules, and its
// tokenizer's reading of single-quoted strings: any of ' U+2018 U+2019 U+201A U+201B ends
// one, and two of them in a row are the second one), not from the quoting code.

#include "text/powershell_quote.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/text/awkward_arguments.h"
#include "text/utf8.h"

namespace {

using namespace std::string_literals;

/// The length of the single-quote character PowerShell reads at `at`, 0 for any other.
std::size_t quote_at(std::string_view text, std::size_t at) {
    for (const std::string_view quote : {"'", "\u2018", "\u2019", "\u201A", "\u201B"}) {
        if (text.substr(at).starts_with(quote)) return quote.size();
    }
    return 0;
}

/// The text of the single-quoted string that starts at `at`; `at` moves past it.
std::string read_single_quoted(std::string_view text, std::size_t& at) {
    std::size_t quote = quote_at(text, at);
    if (quote == 0) ADD_FAILURE() << "no string at " << at << " of " << text;
    at += quote;
    std::string read;
    while (at < text.size()) {
        quote = quote_at(text, at);
        if (quote == 0) {
            read += text[at++];
            continue;
        }
        const std::size_t second = quote_at(text, at + quote);
        if (second == 0) {
            at += quote;
            return read;
        }
        read += text.substr(at + quote, second);
        at += quote + second;
    }
    ADD_FAILURE() << "unterminated string: " << text;
    return read;
}

/// What PowerShell makes of one string expression: 'text', or ('part' + [char]0xHH + ...).
std::string read_string_expression(std::string_view text) {
    std::size_t at = 0;
    if (!text.starts_with("(")) {
        std::string read = read_single_quoted(text, at);
        EXPECT_EQ(at, text.size()) << text;
        return read;
    }
    std::string read;
    at = 1;
    for (;;) {
        if (text.substr(at).starts_with("[char]0x")) {
            const unsigned long code = std::stoul(std::string(text.substr(at + 8, 2)), nullptr, 16);
            text::append_utf8(read, static_cast<char32_t>(code));
            at += 10;
        } else {
            read += read_single_quoted(text, at);
        }
        if (text.substr(at) == ")") return read;
        if (!text.substr(at).starts_with(" + ")) {
            ADD_FAILURE() << "expected + at " << at << " of " << text;
            return read;
        }
        at += 3;
    }
}

/// The argument a native program gets from one PowerShell argument as powershell_argument
/// writes it: a bare word as it is, a one-element array @(...) as its element.
std::string read_argument(std::string_view arg) {
    if (arg.starts_with("@(") && arg.ends_with(")")) {
        return read_string_expression(arg.substr(2, arg.size() - 3));
    }
    if (arg.starts_with("'") || arg.starts_with("(")) return read_string_expression(arg);
    return std::string(arg);
}

TEST(PowerShellQuote, QuotesArgumentsAsPowerShellReadsThem) {
    const struct {
        std::string arg;
        std::string quoted;
    } cases[] = {
        {"deliver", "deliver"},
        {"a.b_c-d9", "a.b_c-d9"},
        {"--setup", "--setup"},
        {"-x", "-x"},
        {"", "''"},
        {"two words", "'two words'"},
        {"it's", "'it''s'"},
        {"\u2018curly\u2019 \u201Alow\u201B",
         "'\u2018\u2018curly\u2019\u2019 \u201A\u201Alow\u201B\u201B'"},
        {"$HOME `ls` \"q\" ;|&", "'$HOME `ls` \"q\" ;|&'"},
        // Bare, these would be numbers: 7, 1024, 16.
        {"007", "'007'"},
        {"1kb", "'1kb'"},
        {"0x10", "'0x10'"},
        // Bare, PowerShell splits these at the '.' or ':' of a parameter-like word.
        {"-a.b", "'-a.b'"},
        {"--name:value", "'--name:value'"},
        {"--", "'--'"},
        {"-", "'-'"},
        {"---x", "'---x'"},
        {"a,b", "'a,b'"},
        {"@x", "'@x'"},
        {"Zo\u00eb", "'Zo\u00eb'"},
        {"--%", "@('--%')"},
        {"C:\\Program Files\\vorl's tool\\", "'C:\\Program Files\\vorl''s tool\\'"},
        {"line\nnext", "('line' + [char]0x0A + 'next')"},
        {"\x1B[0m", "('' + [char]0x1B + '[0m')"},
        {"tab\t", "('tab' + [char]0x09)"},
        {"\r\n", "('' + [char]0x0D + [char]0x0A)"},
        {"c1 \xC2\x9B'", "('c1 ' + [char]0x9B + '''')"},
        {"del\x7F", "('del' + [char]0x7F)"},
        {"bad\xFF", "'bad\uFFFD'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::powershell_argument(c.arg), c.quoted) << c.arg;
        EXPECT_EQ(read_argument(c.quoted), text::decode_utf8_lossy(c.arg)) << c.quoted;
    }
}

// A string in an expression is never bare, and reads back as the same text.
TEST(PowerShellQuote, EveryAwkwardTextComesBackAsItIs) {
    std::vector<std::string> texts = support::kAwkward;
    texts.insert(texts.end(), {"plain", "--%", "\u2019\u2019", "'\u2018", "a\0b"s, "\xC2\x85"});
    for (const std::string& text : texts) {
        const std::string quoted = text::powershell_quote(text);
        EXPECT_TRUE(quoted.starts_with("'") || quoted.starts_with("('")) << quoted;
        EXPECT_EQ(read_string_expression(quoted), text) << quoted;
        EXPECT_EQ(read_argument(text::powershell_argument(text)), text) << text;
    }
}

TEST(PowerShellQuote, NamesEnvironmentVariables) {
    const std::pair<std::string, std::string> cases[] = {
        {"HOME", "$env:HOME"},
        {"VORL_SESSION_ID", "$env:VORL_SESSION_ID"},
        {"ProgramFiles(x86)", "${env:ProgramFiles(x86)}"},
        {"a{b}`c", "${env:a`{b`}``c}"},
    };
    for (const auto& [name, variable] : cases) {
        EXPECT_EQ(text::powershell_environment_variable(name), variable);
    }
}

// Windows PowerShell 5.1 builds the program's command line itself: it drops empty arguments,
// leaves quotes unescaped and quotes an argument with white space without doubling the
// backslashes at its end.
TEST(PowerShellQuote, TellsWhatWindowsPowerShellPassesAsItIs) {
    const std::pair<std::string, bool> cases[] = {
        {"plain", true},
        {"two words", true},
        {"C:\\dir\\", true},
        {"", false},
        {"quote\"inside", false},
        {"\"", false},
        {"trailing backslash\\", false},
        {"tab\there\\", false},
        {"no\u00a0break\\", false},
    };
    for (const auto& [arg, passes] : cases) {
        EXPECT_EQ(text::windows_powershell_passes(arg), passes) << arg;
    }
}

}  // namespace
