// What a tool wrote, as the report shows it: the characters that act on a terminal or reorder
// or hide text are named (the page and the summary alike), and a text longer than the report
// shows is cut to its two ends, counted in the bytes the test printed, however the results file
// escaped them.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/report/page_reading.h"
#include "tests/report/report_runs.h"
#include "tests/support/xml_reading.h"

namespace {

using report_tests::failed;
using report_tests::Folder;
using support::text_of;

/// A character as UTF-8.
std::string utf8(char32_t c) {
    std::string bytes;
    if (c < 0x80) {
        bytes += static_cast<char>(c);
    } else if (c < 0x800) {
        bytes += static_cast<char>(0xC0 | (c >> 6));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        bytes += static_cast<char>(0xE0 | (c >> 12));
        bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    }
    return bytes;
}

struct Shown {
    std::string written;
    std::string shown;  ///< as the page shows it; the summary escapes its backslashes and brackets
};

/// Each format character that reorders or hides text, by name; its neighbours as themselves;
/// control characters as the suite's transcripts write them.
std::vector<Shown> shown_cases() {
    std::vector<Shown> cases{
        {"\x1b[31mred", "\\x1b[31mred"},
        {"a\rb", "a\\rb"},
        {"\x01\x7f", "\\x01\\x7f"},
        {"\u0085\u009b", "\\u0085\\u009b"},
        {"\u200A\u2010\u2029\u202F\u2065\u206A\uFEFE",
         "\u200A\u2010\u2029\u202F\u2065\u206A\uFEFE"},
    };
    for (const auto& [from, to] : {std::pair<char32_t, char32_t>{0x200B, 0x200F},
                                   {0x202A, 0x202E},
                                   {0x2066, 0x2069},
                                   {0xFEFF, 0xFEFF}}) {
        for (char32_t c = from; c <= to; ++c) {
            char name[16];
            std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
            cases.push_back(
                {"evil" + utf8(c) + "live", "evil\u27E8" + std::string(name) + "\u27E9live"});
        }
    }
    return cases;
}

std::string markdown_of(const std::string& shown) {
    std::string escaped;
    for (const char c : shown) {
        if (c == '\\' || c == '[' || c == ']') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// Each case as a failing test's message: the summary lists it, and the page's transcript
// quotes it, in the same words; nothing of the written character is left.
TEST(ShownText, NamesWhatActsOnATerminalOrReordersOrHidesText) {
    const Folder folder;
    const std::vector<Shown> cases = shown_cases();
    report_tests::MadeRun run{"shown", "2025-01-01T10:00:00Z", {}, "failed"};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        run.tests.push_back({"case_" + std::to_string(i), failed(cases[i].written)});
    }
    folder.write("run.json", report_tests::made_results(run));
    const report_tests::Ran summary = report_tests::report(folder, {"summary", "run.json"});
    ASSERT_EQ(summary.exit_code, 0) << summary.err;
    ASSERT_EQ(report_tests::report(folder, {"html", "run.json", "-o", "page.html"}).exit_code, 0);
    const support::XmlDocument page = report_tests::parse_page(folder.read("page.html"));
    ASSERT_TRUE(page);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].shown);
        const std::string name = "case\\_" + std::to_string(i);
        EXPECT_NE(
            summary.out.find("- **" + name + "** (failed): " + markdown_of(cases[i].shown) + "\n"),
            std::string::npos)
            << summary.out;
        xmlNode* transcript = report_tests::by_id(page, "r0-t" + std::to_string(i));
        ASSERT_NE(transcript, nullptr);
        const std::string failure = text_of(report_tests::first(transcript, "p"));
        EXPECT_TRUE(failure.starts_with(cases[i].shown + " at ")) << failure;
    }
}

/// A test's output, written with `escaped` (JSON text) in place of "@@" in the results file.
struct Cut {
    const char* what;
    std::string output;
    std::string escaped;
    std::string shown;
};

std::string marker(std::size_t count) {
    return "\n[... " + std::to_string(count) + (count == 1 ? " byte" : " bytes") +
           " left out ...]\n";
}

std::string repeated(const std::string& text, std::size_t times) {
    std::string whole;
    for (std::size_t i = 0; i < times; ++i) whole += text;
    return whole;
}

/// The bytes kept at each end of a long text.
const std::size_t kept_end = 64 * 1024;

const std::vector<Cut> cuts{
    {"two ends' worth, kept whole", std::string(kept_end, 'h') + std::string(kept_end, 't'), "",
     std::string(kept_end, 'h') + std::string(kept_end, 't')},
    {"a byte more", std::string(kept_end, 'h') + "m" + std::string(kept_end, 't'), "",
     std::string(kept_end, 'h') + marker(1) + std::string(kept_end, 't')},
    {"a character at each cut, left out whole",
     std::string(kept_end - 1, 'h') + "\u00E9" + std::string(10, 'm') + "\u00E9" +
         std::string(kept_end - 1, 't'),
     "", std::string(kept_end - 1, 'h') + marker(14) + std::string(kept_end - 1, 't')},
    {"lines, counted as printed, not as escaped", repeated("line\n", 40000), "",
     repeated("line\n", 13107) + "l" + marker(200000 - 2 * kept_end) + "\n" +
         repeated("line\n", 13107)},
    {"escapes of a pair of surrogates and a letter in the middle",
     std::string(70000, 'h') + "@@" + std::string(70000, 't'), R"(\ud83d\ude00\u0041\"\\)",
     std::string(kept_end, 'h') + marker(2 * (70000 - kept_end) + 4 + 1 + 2) +
         std::string(kept_end, 't')},
    {"megabytes", std::string(3'000'000, 'h') + std::string(3'000'000, 't'), "",
     std::string(kept_end, 'h') + marker(6'000'000 - 2 * kept_end) + std::string(kept_end, 't')},
};

// A test's output longer than two ends' worth shows its first and last 64 KiB and the count
// of the bytes left out between them, on a line of its own; no character is split.
TEST(ShownText, CutsALongOutputToItsTwoEnds) {
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.what);
        const Folder folder;
        std::string text =
            report_tests::made_results({"long",
                                        "2025-01-01T10:00:00Z",
                                        {{"native_setup", failed("setup", cut.output)}},
                                        "failed"});
        if (!cut.escaped.empty()) text.replace(text.find("@@"), 2, cut.escaped);
        folder.write("run.json", text);
        ASSERT_EQ(report_tests::report(folder, {"html", "run.json", "-o", "page.html"}).exit_code,
                  0);
        const support::XmlDocument page = report_tests::parse_page(folder.read("page.html"));
        ASSERT_TRUE(page);
        xmlNode* transcript = report_tests::by_id(page, "r0-t0");
        ASSERT_NE(transcript, nullptr);
        EXPECT_TRUE(text_of(report_tests::first(transcript, "pre")) == cut.shown)
            << text_of(report_tests::first(transcript, "pre")).size() << " bytes shown, "
            << cut.shown.size() << " expected";
    }
}

}  // namespace
