#include "tests/report/hostile_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/report/page_reading.h"

namespace report_tests {

using support::text_of;

void write_hostile_results(const Folder& folder) {
    const std::string hostile =
        "<script>alert(1)</script><img src=x onerror=alert(2)>\\033[31mred\\033[0m \\377\\376 "
        "</title><a href=\"http://example.invalid/\">x</a> \342\200\256evil\342\200\254 "
        "\342\200\213\357\273\277";
    folder.write("hostile", "#!/bin/sh\nprintf '" + hostile + "\\n' >&2\nprintf '" + hostile +
                                "\\n'\nexit 0\n");
    std::filesystem::permissions(folder.file("hostile"), std::filesystem::perms::owner_all);
    const Ran run =
        suite(folder, {"--vorl", "./hostile", "--label", "<script>alert(3)</script>\u202Eevil\x1b",
                       "--json", "hostile.json", "native_list_empty", "native_setup"});
    ASSERT_EQ(run.exit_code, 101) << run.out << run.err;
}

void expect_hostile_shown_as_text(const support::XmlDocument& page) {
    ASSERT_TRUE(page);
    EXPECT_EQ(foreign_markup(page), std::vector<std::string>{});
    const std::vector<xmlNode*> scripts = find(page, "script");
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_NE(text_of(scripts[0]).find("URLSearchParams"), std::string::npos);
    const std::vector<xmlNode*> titles = find(page, "title");
    ASSERT_EQ(titles.size(), 1u);
    // The title names the run, as text, with the label's format character and ESC named.
    EXPECT_EQ(text_of(titles[0]),
              "<script>alert(3)</script>\u27E8U+202E\u27E9evil\\x1b: FAILED \u2014 vorl-suite "
              "results");
    // The filters (failed, all), each row's two links, and the list of failures: each failing
    // test's two.
    EXPECT_EQ(find(page, "a").size(), 2u + 2u * 2u + 2u * 2u);

    // The failure message quotes standard error as the tool wrote it.
    ASSERT_NE(by_id(page, "run-summary"), nullptr);
    EXPECT_NE(text_of(by_id(page, "run-summary"))
                  .find("<script>alert(3)</script>\u27E8U+202E\u27E9evil\\x1b"),
              std::string::npos)
        << text_of(by_id(page, "run-summary"));
    for (const char* id : {"r0-t0", "r0-t1"}) {
        ASSERT_NE(by_id(page, id), nullptr) << id;
        const std::string transcript = text_of(by_id(page, id));
        EXPECT_NE(transcript.find("<script>alert(1)</script><img src=x onerror=alert(2)>"),
                  std::string::npos)
            << id;
        // The suite wrote the colour code as "\x1b" in the transcript; the page does the same
        // with the one in the label and the message.
        EXPECT_NE(transcript.find("\\x1b[31mred\\x1b[0m"), std::string::npos) << transcript;
        EXPECT_NE(transcript.find("\u27E8U+202E\u27E9evil\u27E8U+202C\u27E9"), std::string::npos)
            << transcript;
    }
    const std::string failure = text_of(first(by_id(page, "r0-t1"), "p"));
    EXPECT_NE(
        failure.find(
            "\\x1b[31mred\\x1b[0m \uFFFD\uFFFD </title><a href=\"http://example.invalid/\">x</a> "
            "\u27E8U+202E\u27E9evil\u27E8U+202C\u27E9 \u27E8U+200B\u27E9\u27E8U+FEFF\u27E9"),
        std::string::npos)
        << failure;
    // Nothing that reorders or hides text reaches the page, nor an ESC shown another way.
    const std::string whole = text_of(xmlDocGetRootElement(page.get()));
    for (const char* hidden : {"\u202E", "\u202C", "\u200B", "\uFEFF", "\x1b", "\u241B"}) {
        EXPECT_EQ(whole.find(hidden), std::string::npos) << testing::PrintToString(hidden);
    }
}

}  // namespace report_tests
