#include "text/utf16.h"

#include <gtest/gtest.h>

#include <string>

#include "text/utf8.h"

namespace {

const std::u16string fffd = u"\uFFFD";

// Valid text of every length of UTF-8 sequence crosses to UTF-16 and back unchanged, the astral
// plane as a surrogate pair; each maximal invalid subpart of the UTF-8 is one U+FFFD, as the
// decoder of text/utf8 replaces it.
TEST(Utf16, FromUtf8) {
    const struct {
        const char* what;
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"empty", "", u""},
        {"ASCII with a NUL", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"two and three bytes", "\xC3\xA9\xE2\x82\xAC", u"\u00E9\u20AC"},
        {"the last of the basic plane", "\xEF\xBF\xBF", u"\uFFFF"},
        {"astral plane", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        {"the last code point", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
        {"a lone continuation byte", "a\x80z", u"a" + fffd + u"z"},
        {"a sequence cut short", "\xE2\x82", fffd},
        {"cut short before a letter", "\xF0\x9F\x98z", fffd + u"z"},
        {"overlong", "\xC0\xAF", fffd + fffd},
        {"an encoded surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
        {"past U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
        {"a byte no sequence starts with", "\xFF", fffd},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::utf16_from_utf8(c.utf8), c.utf16) << c.what;
    }
}

// A surrogate pair is one code point of the astral plane; a surrogate without its partner, in
// any place, is U+FFFD, and what follows it is kept.
TEST(Utf16, ToUtf8) {
    const std::string replacement = "\xEF\xBF\xBD";
    const struct {
        const char* what;
        std::u16string utf16;
        std::string utf8;
    } cases[] = {
        {"empty", u"", ""},
        {"basic plane", u"a\u00E9\u20AC\uFFFF", "a\xC3\xA9\xE2\x82\xAC\xEF\xBF\xBF"},
        {"a pair", u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
        {"the last pair", u"\xDBFF\xDFFF", "\xF4\x8F\xBF\xBF"},
        {"a high surrogate at the end", u"a\xD83D", "a" + replacement},
        {"a high surrogate before a letter", u"\xD83Dz", replacement + "z"},
        {"two high surrogates, then a low one", u"\xD83D\xD83D\xDE00",
         replacement + "\xF0\x9F\x98\x80"},
        {"a low surrogate alone", u"\xDE00z", replacement + "z"},
        {"a pair the wrong way round", u"\xDE00\xD83D", replacement + replacement},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::utf8_from_utf16(c.utf16), c.utf8) << c.what;
    }
}

// Every code point that is not a surrogate survives the way there and back, in one unit below
// U+10000 and in two above it.
TEST(Utf16, EveryScalarValueRoundTrips) {
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c < 0xE000) continue;
        std::string utf8;
        text::append_utf8(utf8, c);
        const std::u16string utf16 = text::utf16_from_utf8(utf8);
        ASSERT_EQ(utf16.size(), c < 0x10000 ? 1u : 2u) << static_cast<unsigned>(c);
        ASSERT_EQ(text::utf8_from_utf16(utf16), utf8) << static_cast<unsigned>(c);
    }
}

}  // namespace
