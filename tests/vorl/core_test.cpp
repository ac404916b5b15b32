// Unit tests of the tool's core: ids, the record, message files and the command line.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "vorl/command_line.h"
#include "vorl/message.h"
#include "vorl/perch_id.h"
#include "vorl/perch_record.h"
#include "vorl/tool_error.h"

namespace {

// Every id either stays one plain folder name or is refused.
TEST(PerchId, AcceptsOnlyPlainNames) {
    const struct {
        std::string id;
        bool valid;
    } cases[] = {
        {"testid", true},
        {"a", true},
        {"A-b_c.9", true},
        {"-leading-dash", true},
        {std::string(64, 'x'), true},
        {"", false},
        {std::string(65, 'x'), false},
        {".hidden", false},
        {".", false},
        {"..", false},
        {"../x", false},
        {"a/b", false},
        {"/abs", false},
        {"a b", false},
        {"a\nb", false},
        {std::string("a\0b", 3), false},
        {"caf\xc3\xa9", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vorl::is_valid_perch_id(c.id), c.valid) << "id: \"" << c.id << "\"";
    }
}

// Readers of the registry rely on the exact compact form and member order.
TEST(PerchRecord, WritesTheCompactFormInFixedOrder) {
    const vorl::PerchRecord record{"testbird",     999999,    "listen", "2026-01-01T00:00:00Z",
                                   "test-session", "listener"};
    EXPECT_EQ(
        vorl::to_json(record),
        R"({"vorl_id":"testbird","pid":999999,"mode":"listen",)"
        R"("started":"2026-01-01T00:00:00Z","session_id":"test-session","state":"listener"})");
    std::string problem;
    EXPECT_EQ(vorl::parse_perch_record(vorl::to_json(record), problem), record);
}

// A damaged record is refused with a reason, never accepted half-read.
TEST(PerchRecord, RefusesMalformedRecords) {
    for (
        const std::string& text : {
            std::string(""),
            std::string("{"),
            std::string("[]"),
            std::string(
                R"({"vorl_id":"a","mode":"listen","started":"x","session_id":"","state":"s"})"),
            std::string(
                R"({"vorl_id":"a","pid":"12","mode":"listen","started":"x","session_id":"","state":"s"})"),
            std::string(
                R"({"vorl_id":"a","pid":12,"mode":"listen","started":"x","session_id":null,"state":"s"})"),
        }) {
        std::string problem;
        EXPECT_FALSE(vorl::parse_perch_record(text, problem)) << text;
        EXPECT_FALSE(problem.empty()) << text;
    }
}

/// What reading `text` as a JSON document gives: the record, or the problem parse_perch_record
/// must report.
std::pair<std::optional<vorl::PerchRecord>, std::string> read_as_document(const std::string& text) {
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return {std::nullopt, "not a JSON object"};
    vorl::PerchRecord record;
    const auto pid = json.find("pid");
    if (pid == json.end() || !pid->is_number_integer()) {
        return {std::nullopt, "member \"pid\" missing or not an integer"};
    }
    record.pid = pid->get<std::int64_t>();
    for (auto [key, field] : {std::pair{"vorl_id", &record.vorl_id},
                              {"mode", &record.mode},
                              {"started", &record.started},
                              {"session_id", &record.session_id},
                              {"state", &record.state}}) {
        const auto it = json.find(key);
        if (it == json.end() || !it->is_string()) {
            return {std::nullopt, std::string("member \"") + key + "\" missing or not a string"};
        }
        *field = it->get<std::string>();
    }
    return {record, ""};
}

// Records are read without building a document, and the form the tool writes without a JSON
// parser at all: whatever the text, the outcome is the one a document gives.
TEST(PerchRecord, ReadsEveryTextAsAJsonDocumentWould) {
    const std::string written =
        R"({"vorl_id":"a","pid":12,"mode":"listen","started":"2026-01-01T00:00:00Z",)"
        R"("session_id":"s","state":"listener"})";
    const auto with = [&written](const std::string& from, const std::string& to) {
        std::string text = written;
        return text.replace(text.find(from), from.size(), to);
    };
    const std::string texts[] = {
        written,
        with("12", "0"),
        with("12", "012"),
        with("12", "-12"),
        with("12", "-0"),
        with("12", "123456789012345678"),
        with("12", "1234567890123456789"),
        with("12", "18446744073709551615"),
        with("12", "99999999999999999999"),
        with("12", "12.0"),
        with("12", "1e3"),
        with("12", "\"12\""),
        with("\"s\"", "\"caf\xc3\xa9\""),
        with("\"s\"", "\"\xff\""),
        with("\"s\"", "\"a\\\"b\""),
        with("\"s\"", "\"\\u0041\""),
        with("\"s\"", "\"tab\there\""),
        with("\"s\"", "\"\x7f\""),
        with("\"s\"", "null"),
        with("\"s\"", "{\"x\":\"y\"}"),
        with("\"s\"", "[1,\"s\"]"),
        with("\"mode\"", "\"other\""),
        with(",\"pid\"", " , \"pid\""),
        with("{", " {"),
        written + " ",
        written + "\n",
        written + "x",
        with("}", ",\"extra\":{\"pid\":\"nested\"}}"),
        with("}", ",\"pid\":7}"),
        with("}", ",\"pid\":\"7\"}"),
        with("}", ",\"state\":\"second\"}"),
        with("\"pid\":12,", ""),
        "",
        "{",
        "[]",
        "\"text\"",
        "{}",
    };
    for (const std::string& text : texts) {
        const auto [expected, expected_problem] = read_as_document(text);
        std::string problem;
        EXPECT_EQ(vorl::parse_perch_record(text, problem), expected) << text;
        EXPECT_EQ(problem, expected_problem) << text;
    }
}

// The stamp is the current UTC time to the second: parsed back, it lies between the clock
// readings taken around it.
TEST(PerchRecord, TimestampIsUtcWholeSeconds) {
    using namespace std::chrono;
    const auto before = floor<seconds>(system_clock::now());
    const std::string stamp = vorl::utc_timestamp_now();
    const auto after = system_clock::now();
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, used = 0;
    ASSERT_EQ(std::sscanf(stamp.c_str(), "%4d-%2d-%2dT%2d:%2d:%2dZ%n", &year, &month, &day, &hour,
                          &minute, &second, &used),
              6)
        << stamp;
    EXPECT_EQ(used, 20) << stamp;
    EXPECT_EQ(stamp.size(), 20u) << stamp;
    const sys_seconds parsed = sys_days(std::chrono::year(year) / month / day) + hours(hour) +
                               minutes(minute) + seconds(second);
    EXPECT_GE(parsed, before) << stamp;
    EXPECT_LE(parsed, after) << stamp;
}

// The sender line ends at the first line feed; whatever follows is the body, any bytes.
TEST(MessageFile, SenderLineSplitsOffAnyBody) {
    using namespace std::string_literals;
    const std::string body = "line\n\0binary\xff\r\nno end"s;
    const std::string file = vorl::sender_line("sender") + body;
    const auto line = vorl::decode_sender_line(file);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->from, "sender");
    EXPECT_EQ(file.substr(line->body_offset), body);
    EXPECT_FALSE(vorl::decode_sender_line("no sender line"));
    // A first line longer than the limit is no sender line, however the file goes on.
    EXPECT_FALSE(vorl::decode_sender_line(std::string(vorl::max_sender_line_bytes, 'x') + "\n"));
}

// Names sort in the order they were made and carry the deferred flag.
TEST(MessageFile, NamesSortInDeliveryOrder) {
    std::string previous;
    for (int i = 0; i < 1000; ++i) {
        const std::string name = vorl::new_message_file_name(i % 3 == 0);
        EXPECT_LT(previous, name);
        EXPECT_TRUE(vorl::is_message_file_name(name));
        EXPECT_EQ(vorl::is_deferred_file_name(name), i % 3 == 0);
        previous = name;
    }
    EXPECT_FALSE(vorl::is_message_file_name(".incoming-1.msg"));
    EXPECT_FALSE(vorl::is_message_file_name("notes.txt"));
}

vorl::Invocation parse(const std::vector<std::string>& args) {
    return vorl::parse_command_line(args);
}

/// The text of the ToolError a parse throws, with its code; "" when it parses.
std::pair<vorl::ExitCode, std::string> parse_error(std::vector<std::string> args) {
    try {
        parse(std::move(args));
    } catch (const vorl::ToolError& error) {
        return {error.code, error.message};
    }
    return {vorl::ExitCode::ok, ""};
}

// Real mistakes are usage errors; leaving out an id the tool can resolve never is.
TEST(CommandLine, UsageErrorsOnlyForMalformedLines) {
    const std::vector<std::vector<std::string>> usage_errors{
        {},
        {"frobnicate"},
        {"setup"},
        {"setup", "a", "b"},
        {"stop"},
        {"stop", "a", "--all"},
        {"deliver"},
        {"send", "t", "f", "extra"},
        {"send", "t", "--deferred=yes"},
        {"poll"},
        {"poll", "a", "--timeout"},
        {"poll", "a", "--timeout", "soon"},
        {"poll", "a", "--timeout", "-1"},
        {"poll", "a", "--bogus"},
        {"list", "extra"},
        {"live"},
        {"live", "dance"},
        {"live", "signoff", "a", "maybe"},
    };
    for (const auto& args : usage_errors) {
        const auto [code, message] = parse_error(args);
        EXPECT_EQ(code, vorl::ExitCode::usage) << ::testing::PrintToString(args);
        EXPECT_TRUE(message.starts_with("Usage: ")) << message;
    }
    const std::vector<std::vector<std::string>> resolvable{
        {"deliver", "t"},
        {"send", "t"},
        {"send", "t", "--deferred"},
        {"reply", "t"},
        {"reboot"},
        {"live", "signoff"},
        {"live", "signoff", "true"},
        {"live", "commune"},
        {"live", "commune", "hello"},
        {"live", "psyche-download"},
    };
    for (const auto& args : resolvable) {
        EXPECT_EQ(parse_error(args).first, vorl::ExitCode::ok) << ::testing::PrintToString(args);
    }
}

TEST(CommandLine, SignoffFlagIsNeverTakenForAnId) {
    const auto flag_only = parse({"live", "signoff", "true"});
    EXPECT_TRUE(flag_only.ids.empty());
    EXPECT_TRUE(flag_only.signed_off);
    const auto both = parse({"live", "signoff", "me", "false"});
    EXPECT_EQ(both.ids, std::vector<std::string>{"me"});
    EXPECT_FALSE(both.signed_off);
    EXPECT_EQ(parse({"live", "signoff", "me"}).ids, std::vector<std::string>{"me"});
}

TEST(CommandLine, OptionsAnywhereAfterTheCommand) {
    const auto poll = parse({"poll", "--timeout=1.5", "me", "--setup"});
    EXPECT_EQ(poll.ids, std::vector<std::string>{"me"});
    EXPECT_TRUE(poll.setup);
    EXPECT_EQ(poll.timeout_seconds, 1.5);
    EXPECT_TRUE(parse({"send", "--deferred", "t", "f"}).deferred);
    EXPECT_TRUE(parse({"stop", "--all"}).all);
}

// An invalid id is refused before anything runs, with its own message and exit 2.
TEST(CommandLine, InvalidIdsAreRefusedWithTheirOwnMessage) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"setup", "../x"}, {"deliver", "t", "a/b"}, {"reply", ".hidden"}, {"poll", ""}}) {
        const auto [code, message] = parse_error(args);
        EXPECT_EQ(code, vorl::ExitCode::usage);
        EXPECT_TRUE(message.starts_with("invalid perch id: ")) << message;
    }
}

}  // namespace
