#include "text/lines.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The lines a test that reads a stream line by line has seen: complete lines only, each ended
// by "\n"; a line that is not UTF-8 is decoded with U+FFFD and the reading goes on past it.
TEST(CompleteLines, LineRules) {
    const std::string long_line(20000, 'x');
    const std::string fffd = "\xEF\xBF\xBD";
    const struct {
        const char* what;
        std::string bytes;
        bool ended;
        std::string lines;
    } cases[] = {
        {"crlf and a last line without a feed", "A\r\nB", true, "A\nB\n"},
        {"nothing", "", true, ""},
        {"empty lines", "\n\r\n", true, "\n\n"},
        {"carriage return inside a line", "a\rb\n", true, "a\rb\n"},
        {"carriage return without a feed is kept", "x\r", true, "x\r\n"},
        {"one carriage return removed", "one\r\r\n", true, "one\r\n"},
        {"invalid line", "ok\n\xFF\nafter\n", true, "ok\n" + fffd + "\nafter\n"},
        {"truncated sequence before the feed", "ok\nbad\xC3\r\nafter\n", true,
         "ok\nbad" + fffd + "\nafter\n"},
        {"invalid last line without a feed", "ok\n\xFF", true, "ok\n" + fffd + "\n"},
        {"a long line", long_line + "\n", true, long_line + "\n"},
        {"a line still being written is not there yet", "done\npart", false, "done\n"},
        {"a carriage return before a feed still to come stays out", "done\nx\r", false, "done\n"},
        {"nothing complete yet", "partial", false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::complete_lines(c.bytes, c.ended), c.lines) << c.what;
    }
}

}  // namespace
