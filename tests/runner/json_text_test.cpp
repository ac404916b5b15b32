// Turning arbitrary bytes into JSON strings, read back with a real JSON parser.

#include "runner/report/json_text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/runner/replacement_character.h"

namespace {

struct JsonCase {
    const char* what;
    std::string bytes;
    std::string decoded;  ///< what a JSON parser must read back
};

using runner_tests::fffd;

class JsonString : public testing::TestWithParam<JsonCase> {};

// The literal is valid JSON and reads back as the bytes, with U+FFFD for invalid UTF-8.
TEST_P(JsonString, ReadsBackAsTheText) {
    const std::string literal = runner::json_string(GetParam().bytes);
    const nlohmann::json parsed = nlohmann::json::parse(literal, nullptr, false);
    ASSERT_TRUE(parsed.is_string()) << GetParam().what << ": " << literal;
    EXPECT_EQ(parsed.get<std::string>(), GetParam().decoded) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonString,
    testing::Values(JsonCase{"quotes and backslashes", "say \"a\\b\"", "say \"a\\b\""},
                    JsonCase{"every control character", std::string("\x00\x01\x1f\t\n\r\x7f", 7),
                             std::string("\x00\x01\x1f\t\n\r\x7f", 7)},
                    JsonCase{"valid UTF-8 of every length", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
                             "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
                    JsonCase{"a stray byte", "a\xFFz", "a" + fffd + "z"},
                    JsonCase{"a cut sequence at the end", "a\xE2\x82", "a" + fffd},
                    JsonCase{"an encoded surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
                    JsonCase{"an overlong slash", "\xC0\xAF", fffd + fffd}));

// Members keep their order and their types.
TEST(JsonLine, BuildsOneObjectPerLine) {
    const std::string line = runner::JsonLine()
                                 .text("type", "test")
                                 .number("count", 3)
                                 .seconds("exec_time", 0.5126)
                                 .flag("flaky", true)
                                 .line();
    EXPECT_EQ(line, "{\"type\":\"test\",\"count\":3,\"exec_time\":0.513,\"flaky\":true}\n");
}

}  // namespace
