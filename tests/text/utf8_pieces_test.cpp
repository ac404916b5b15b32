#include "text/utf8_pieces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Only a lead byte with the continuation bytes it may take so far is unfinished; a whole
// character, or bytes that no later byte can make valid, are not held back.
TEST(Utf8Pieces, AnUnfinishedCharacterIsOnlyAValidBeginningAtTheEnd) {
    const struct {
        const char* what;
        std::string bytes;
        std::size_t unfinished;
    } cases[] = {
        {"empty", "", 0},
        {"ascii", "abc", 0},
        {"whole two-byte", "a\xC3\xA9", 0},
        {"whole four-byte", "\xF0\x9F\x98\x80", 0},
        {"the replacement character itself", "\xEF\xBF\xBD", 0},
        {"two-byte lead", "a\xC3", 1},
        {"three-byte, one missing", "a\xE2\x82", 2},
        {"four-byte, one missing", "\xF0\x9F\x98", 3},
        {"four-byte lead after a whole one", "\xC3\xA9\xF0", 1},
        {"lone continuation", "a\x80", 0},
        {"never a lead", "a\xC0", 0},
        {"above U+10FFFF", "a\xF5", 0},
        {"overlong beginning", "a\xE0\x80", 0},
        {"surrogate beginning", "a\xED\xA0", 0},
        {"past U+10FFFF beginning", "a\xF4\x90", 0},
        {"lead then a byte that cannot continue",
         "\xE2"
         "a",
         0},
        {"too many continuation bytes", "\xC3\xA9\x80", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text::unfinished_character_length(c.bytes), c.unfinished) << c.what;
}

// Every way of cutting a text into three pieces hands on the text whole, each piece in whole
// characters; invalid bytes go on at once and nothing stays held at the end.
TEST(Utf8Pieces, EveryCutHandsOnWholeCharacters) {
    const std::string text = "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z\xFF\xC3";
    const std::string finished = text + "\xA9";
    for (std::size_t first = 0; first <= finished.size(); ++first) {
        for (std::size_t second = first; second <= finished.size(); ++second) {
            text::Utf8Pieces pieces;
            std::string out;
            for (const std::string& piece :
                 {finished.substr(0, first), finished.substr(first, second - first),
                  finished.substr(second)}) {
                const std::string whole = pieces.whole_characters(piece);
                EXPECT_EQ(text::unfinished_character_length(whole), 0u) << first << ' ' << second;
                out += whole;
            }
            EXPECT_EQ(out, finished) << first << ' ' << second;
            EXPECT_EQ(pieces.held(), "") << first << ' ' << second;
        }
    }
    text::Utf8Pieces pieces;
    EXPECT_EQ(pieces.whole_characters(text), text.substr(0, text.size() - 1));
    EXPECT_EQ(pieces.held(), "\xC3");
}

}  // namespace
