/*
 * Makes a results file from a tool that prints markup, colour codes and invalid UTF-8, and checks
 * that a parsed page shows them as text. The first function leaves hostile.json in the folder; the
 * caller builds a page from it and passes the parsed document to the second. A failed ASSERT ends
 * just the function it stands in, so callers of the first must check for fatal failures
 * themselves.
 */
#include "tests/report_program/hostile_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/report_program/page_reading.h"

namespace report_tests {

using support::text_of;

void write_hostile_results(const Folder& folder) {
    // The doubled backslashes leave the escapes for the script's printf to turn into bytes. The
    // text sits in a single-quoted format, so it must hold no single quote and no percent sign.
    const std::string hostile =
        "<script>alert(1)</script><img src=x onerror=alert(2)>\\033[31mred\\033[0m \\377\\376 "
        "</title><a href=\"http://example.invalid/\">x</a>";
    folder.write("hostile", "#!/bin/sh\nprintf '" + hostile + "\\n' >&2\nprintf '" + hostile +
                                "\\n'\nexit 0\n");
    std::filesystem::permissions(folder.file("hostile"), std::filesystem::perms::owner_all);
    const Ran run = suite(folder, {"--vorl", "./hostile", "--label", "<script>alert(3)</script>",
                                   "--json", "hostile.json", "native_list_empty", "native_setup"});
    // The script exits 0 whatever it is asked, yet both tests must fail on its output.
    ASSERT_EQ(run.exit_code, 101) << run.out << run.err;
}

void expect_hostile_shown_as_text(const support::XmlDocument& page) {
    ASSERT_TRUE(page);
    EXPECT_EQ(foreign_markup(page), std::vector<std::string>{});
    const std::vector<xmlNode*> scripts = find(page, "script");
    // An injected script element would make this two.
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_NE(text_of(scripts[0]).find("URLSearchParams"), std::string::npos);
    const std::vector<xmlNode*> titles = find(page, "title");
    ASSERT_EQ(titles.size(), 1u);
    // The title names the run, as text.
    EXPECT_EQ(text_of(titles[0]), "<script>alert(3)</script>: FAILED \u2014 vorl-suite results");
    // The filters (failed, all), each row's two links, and the list of failures: each failing
    // test's two.
    EXPECT_EQ(find(page, "a").size(), 2u + 2u * 2u + 2u * 2u);

    // The failure message quotes standard error as the tool wrote it.
    ASSERT_NE(by_id(page, "run-summary"), nullptr);
    EXPECT_NE(text_of(by_id(page, "run-summary")).find("<script>alert(3)</script>"),
              std::string::npos);
    for (const char* id : {"r0-t0", "r0-t1"}) {
        ASSERT_NE(by_id(page, id), nullptr) << id;
        EXPECT_NE(
            text_of(by_id(page, id)).find("<script>alert(1)</script><img src=x onerror=alert(2)>"),
            std::string::npos)
            << id;
    }
    // The escape byte shows as the symbol U+241B, and the bytes 377 and 376 as one U+FFFD each.
    const std::string failure = text_of(first(by_id(page, "r0-t1"), "p"));
    EXPECT_NE(
        failure.find(
            "\u241B[31mred\u241B[0m \uFFFD\uFFFD </title><a href=\"http://example.invalid/\">"),
        std::string::npos)
        << failure;
}

}  // namespace report_tests
