#include "text/help_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Words wrap before column 96, later lines start at the indent, and a word longer than a line
// stands alone rather than being cut; the help column is 26 wide, and a left part that fills it
// puts the text on the next line.
TEST(HelpLayout, WrapsWordsAndKeepsTheColumns) {
    const std::string word50(50, 'a');
    const std::string word40(40, 'b');
    const std::string long_word(120, 'c');
    EXPECT_EQ(text::wrapped("one  two\tthree", 0), "one two three");
    const std::string word10(10, 'z');
    EXPECT_EQ(text::wrapped(word50 + ' ' + word40 + ' ' + word10, 0),
              word50 + ' ' + word40 + '\n' + word10);
    EXPECT_EQ(text::wrapped(word50 + ' ' + word40, 10),
              word50 + '\n' + std::string(10, ' ') + word40);
    EXPECT_EQ(text::wrapped("x " + long_word + " y", 0), "x\n" + long_word + "\ny");
    EXPECT_EQ(text::help_row("  --exact", "whole names"),
              "  --exact" + std::string(17, ' ') + "whole names\n");
    const std::string wide_left = "  --" + std::string(22, 'w');
    EXPECT_EQ(text::help_row(wide_left, "a b"), wide_left + '\n' + std::string(26, ' ') + "a b\n");
}

}  // namespace
