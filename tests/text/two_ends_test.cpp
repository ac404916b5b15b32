#include "text/two_ends.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A text keeps its ends whole up to twice the end size; past it the middle goes, and each cut
// moves so that no character is split, but never by more than a character's length.
TEST(TwoEnds, CutsTheMiddleAtCharacterBoundaries) {
    const std::string e_acute = "\xC3\xA9";
    const std::string euro = "\xE2\x82\xAC";
    const std::string strays = "\x80\x80\x80\x80\x80\x80";
    const struct {
        const char* what;
        std::string bytes;
        std::string head;
        std::size_t left_out;
        std::string tail;
    } cases[] = {
        {"empty", "", "", 0, ""},
        {"exactly twice the end", "abcdefgh", "abcdefgh", 0, ""},
        {"one byte over", "abcd-efgh", "abcd", 1, "efgh"},
        {"characters across both cuts", "abc" + e_acute + "mid" + euro + "gh", "abc", 8, "gh"},
        {"characters ending at the cuts", "ab" + e_acute + "mid" + euro + "h", "ab" + e_acute, 3,
         euro + "h"},
        {"invalid bytes across both cuts", "ab" + strays + "gh", "ab\x80\x80", 4, "gh"},
    };
    for (const auto& c : cases) {
        const text::TwoEnds ends = text::two_ends(c.bytes, 4);
        EXPECT_EQ(ends.head, c.head) << c.what;
        EXPECT_EQ(ends.left_out, c.left_out) << c.what;
        EXPECT_EQ(ends.tail, c.tail) << c.what;
        EXPECT_EQ(ends.head.size() + ends.left_out + ends.tail.size(), c.bytes.size()) << c.what;
    }
}

// The marker counts the bytes left out, in the singular for one.
TEST(TwoEnds, MarkerSaysHowManyBytesWereLeftOut) {
    EXPECT_EQ(text::left_out_marker(1), "[... 1 byte left out ...]");
    EXPECT_EQ(text::left_out_marker(1004), "[... 1004 bytes left out ...]");
}

}  // namespace
