// Escaping arbitrary bytes for XML: markup, invalid UTF-8 and characters XML forbids.

#include "runner/report/xml_text.h"

#include <gtest/gtest.h>

#include "tests/runner/replacement_character.h"

namespace {

using runner::XmlPlace;

struct EscapeCase {
    const char* what;
    // A std::string rather than a character pointer, so that a case can hold a NUL byte.
    std::string bytes;
    XmlPlace place;
    std::string expected;
};

using runner_tests::fffd;

class XmlEscape : public testing::TestWithParam<EscapeCase> {};

// The label is printed on failure, since raw bytes alone would be hard to recognise.
TEST_P(XmlEscape, GivesWellFormedText) {
    EXPECT_EQ(runner::xml_escape(GetParam().bytes, GetParam().place), GetParam().expected)
        << GetParam().what;
}

// A broken sequence gives one replacement per maximal subpart: E2 82 cut short could still have
// become a character, so it gives one, while in ED A0 80 the A0 cannot follow ED, so each byte
// gives its own. The NUL case passes length 5, or the string would end before the NUL. A carriage
// return is escaped in both places because XML parsers turn a raw one into a newline; tabs and
// newlines need it only in attributes, where they would become spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlEscape,
    testing::Values(
        EscapeCase{"markup", "<a href=\"x\">&'</a>", XmlPlace::content,
                   "&lt;a href=&quot;x&quot;&gt;&amp;&apos;&lt;/a&gt;"},
        EscapeCase{"valid multi-byte text is kept", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
                   XmlPlace::content, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        EscapeCase{"a stray byte", "f\xFFo", XmlPlace::content, "f" + fffd + "o"},
        EscapeCase{"a truncated sequence is one maximal subpart", "a\xE2\x82", XmlPlace::content,
                   "a" + fffd},
        EscapeCase{"an overlong lead is replaced byte by byte", "\xC0\xAF", XmlPlace::content,
                   fffd + fffd},
        EscapeCase{"E0 needs A0..BF next", "\xE0\x80\x80", XmlPlace::content, fffd + fffd + fffd},
        EscapeCase{"a surrogate is not UTF-8", "\xED\xA0\x80", XmlPlace::content,
                   fffd + fffd + fffd},
        EscapeCase{"beyond U+10FFFF", "\xF4\x90\x80\x80", XmlPlace::content,
                   fffd + fffd + fffd + fffd},
        EscapeCase{"control characters XML forbids", std::string("a\x01\x1B\0b", 5),
                   XmlPlace::content, "a" + fffd + fffd + fffd + "b"},
        EscapeCase{"noncharacter U+FFFE", "\xEF\xBF\xBE", XmlPlace::content, fffd},
        EscapeCase{"line breaks and tabs stay in content", "a\tb\nc\rd", XmlPlace::content,
                   "a\tb\nc&#13;d"},
        EscapeCase{"line breaks and tabs survive in attributes", "a\tb\nc\rd", XmlPlace::attribute,
                   "a&#9;b&#10;c&#13;d"}));

}  // namespace
