#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* kFffd = "\xEF\xBF\xBD";

struct DecodeCase {
    const char* what;
    std::string bytes;
    std::string text;
};

// Each maximal invalid subpart becomes one U+FFFD; valid text passes through unchanged.
TEST(Utf8, DecodesWithOneReplacementPerMaximalInvalidSubpart) {
    const std::string r = kFffd;
    const DecodeCase cases[] = {
        {"ascii", "hello", "hello"},
        {"valid multi-byte", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"lone invalid byte", "f\xFFo", "f" + r + "o"},
        {"truncated 3-byte then ascii",
         "\xE2\x82"
         "A",
         r + "A"},
        {"truncated at the end", "ok\xF0\x9F\x98", "ok" + r},
        {"surrogate", "\xED\xA0\x80", r + r + r},
        {"overlong 2-byte", "\xC0\x80", r + r},
        {"overlong 3-byte", "\xE0\x80\x80", r + r + r},
        {"above U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
        {"lone continuation",
         "\x80"
         "a",
         r + "a"},
        {"lead before lead", "\xE2\xE2\x82\xAC", r + "\xE2\x82\xAC"},
        {"empty", "", ""},
    };
    for (const DecodeCase& c : cases) {
        EXPECT_EQ(text::decode_utf8_lossy(c.bytes), c.text) << c.what;
        EXPECT_EQ(text::is_valid_utf8(c.bytes), c.bytes == c.text) << c.what;
    }
}

// A cut moves back to the start of a character it would split and forward past its rest, never
// by more than a character's length; inside invalid bytes it stays where it is.
TEST(Utf8, CharacterBoundariesDoNotSplitACharacter) {
    const std::string euro = "\xE2\x82\xAC";  // three bytes
    const struct {
        const char* what;
        std::string bytes;
        std::size_t at;
        std::size_t before;
        std::size_t after;
    } cases[] = {
        {"ascii", "abcd", 2, 2, 2},
        {"at a character's start", "a" + euro + "b", 1, 1, 1},
        {"after its first byte", "a" + euro + "b", 2, 1, 4},
        {"after its second byte", "a" + euro + "b", 3, 1, 4},
        {"character at the very start", euro + "b", 2, 0, 3},
        {"just past the end of a character", "a" + euro + "b", 4, 4, 4},
        {"stray continuation bytes",
         "a\x80\x80\x80\x80\x80"
         "b",
         3, 3, 6},
        {"continuation after ascii",
         "ab\x80"
         "c",
         2, 2, 3},
        {"at the end", "ab", 2, 2, 2},
        {"past the end", "ab", 5, 2, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::character_boundary_before(c.bytes, c.at), c.before) << c.what;
        EXPECT_EQ(text::character_boundary_after(c.bytes, c.at), c.after) << c.what;
    }
}

}  // namespace
