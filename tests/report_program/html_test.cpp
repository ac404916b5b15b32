// vorl-suite-report html: the page, parsed with libxml2's HTML parser: its structure for one run
// and for several, the changes against a baseline, and that no byte a tool wrote becomes markup.

#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/report_program/report_runs.h"
#include "tests/support/xml_reading.h"

namespace {

using report_tests::failed;
using report_tests::Folder;
using report_tests::passed;
using support::attribute_of;
using support::text_of;

support::XmlDocument parse_page(const std::string& html) {
    return support::XmlDocument(
        htmlReadMemory(html.data(), static_cast<int>(html.size()), "page.html", "UTF-8",
                       HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET));
}

void collect(xmlNode* node, std::vector<xmlNode*>& elements) {
    for (; node != nullptr; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) continue;
        elements.push_back(node);
        collect(node->children, elements);
    }
}

/// Every element of the page, in document order.
std::vector<xmlNode*> elements_of(const support::XmlDocument& page) {
    std::vector<xmlNode*> elements;
    collect(xmlDocGetRootElement(page.get()), elements);
    return elements;
}

std::string name_of(const xmlNode* node) {
    return reinterpret_cast<const char*>(node->name);
}

bool has_class(xmlNode* node, const std::string& name) {
    const std::string classes = " " + attribute_of(node, "class") + " ";
    return classes.find(" " + name + " ") != std::string::npos;
}

/// The elements of `page` named `name` (any name when empty) with the class `class_name`
/// (any when empty).
std::vector<xmlNode*> find(const support::XmlDocument& page, const std::string& name,
                           const std::string& class_name = "") {
    std::vector<xmlNode*> found;
    for (xmlNode* node : elements_of(page)) {
        if ((name.empty() || name_of(node) == name) &&
            (class_name.empty() || has_class(node, class_name))) {
            found.push_back(node);
        }
    }
    return found;
}

xmlNode* by_id(const support::XmlDocument& page, const std::string& id) {
    for (xmlNode* node : elements_of(page)) {
        if (attribute_of(node, "id") == id) return node;
    }
    return nullptr;
}

/// The cells of a row, in run order.
std::vector<xmlNode*> cells_of(xmlNode* row) {
    std::vector<xmlNode*> cells;
    for (xmlNode* child = row->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && has_class(child, "cell")) cells.push_back(child);
    }
    return cells;
}

/// The first descendant of `node` named `name`.
xmlNode* first(xmlNode* node, const std::string& name) {
    std::vector<xmlNode*> below;
    collect(node->children, below);
    for (xmlNode* element : below) {
        if (name_of(element) == name) return element;
    }
    return nullptr;
}

/// Where the link in `cell` leads: the element whose id its href names.
xmlNode* target_of(const support::XmlDocument& page, xmlNode* cell) {
    xmlNode* link = first(cell, "a");
    if (link == nullptr) return nullptr;
    const std::string href = attribute_of(link, "href");
    if (!href.starts_with('#')) return nullptr;
    return by_id(page, href.substr(1));
}

/// Writes the page of `args` (an html command line without -o) and parses it.
support::XmlDocument page_of(const Folder& folder, std::vector<std::string> args) {
    args.insert(args.begin(), "html");
    args.insert(args.end(), {"-o", "page.html"});
    const report_tests::Ran run = report_tests::report(folder, args);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    return parse_page(folder.read("page.html"));
}

void write_two_runs(const Folder& folder) {
    folder.write("old.json",
                 report_tests::made_results({"old-run",
                                             "2025-01-01T10:00:00Z",
                                             {{"native_list_empty", passed()},
                                              {"native_reply", passed()},
                                              {"native_setup", failed("setup should exit 0")},
                                              {"native_stop_all", passed()}},
                                             "failed"}));
    folder.write("new.json", report_tests::made_results(
                                 {"new-run",
                                  "2025-01-02T10:00:00Z",
                                  {{"native_deliver", passed()},
                                   {"native_list_empty", failed("list empty should exit 0",
                                                                "$ vorl list\nexit code 1\n")},
                                   {"native_setup", passed()},
                                   {"native_stop_all", passed()}},
                                  "failed"}));
}

// One run: a row per test with its outcome, time, tries and failure; each outcome cell leads to
// the test's transcript, open when it failed; each test has its description beside it; the
// filter links keep the status in the address.
TEST(HtmlPage, OneRunShowsEachTestAndItsTranscript) {
    const Folder folder;
    folder.write("run.json",
                 report_tests::made_results(
                     {"one-run",
                      "2025-01-01T10:00:00Z",
                      {{"native_list_empty", passed("$ vorl list\nNo vorls.\n"), "Lists nothing."},
                       {"native_setup", failed("setup should exit 0", "$ vorl setup testid\n")},
                       {"native_stop_all", {}}},
                      "failed"}));
    const support::XmlDocument page = page_of(folder, {"run.json"});
    ASSERT_TRUE(page);
    EXPECT_EQ(attribute_of(find(page, "body").at(0), "data-view"), "single");
    xmlNode* table = by_id(page, "results");
    ASSERT_NE(table, nullptr);
    const std::vector<xmlNode*> rows = find(page, "tr", "test-row");
    ASSERT_EQ(rows.size(), 3u);
    const struct {
        const char* name;
        const char* status;
        const char* failed;
        const char* printed;
    } expected[] = {{"native_list_empty", "passed", "false", "No vorls."},
                    {"native_setup", "failed", "true", "$ vorl setup testid"},
                    {"native_stop_all", "not-run", "false", ""}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(attribute_of(rows[i], "data-test"), expected[i].name);
        EXPECT_EQ(attribute_of(rows[i], "data-failed"), expected[i].failed);
        const std::vector<xmlNode*> cells = cells_of(rows[i]);
        ASSERT_EQ(cells.size(), 1u);
        EXPECT_EQ(attribute_of(cells[0], "data-status"), expected[i].status);
        xmlNode* transcript = target_of(page, cells[0]);
        ASSERT_NE(transcript, nullptr);
        EXPECT_TRUE(has_class(transcript, "transcript-body"));
        EXPECT_NE(text_of(transcript).find(expected[i].printed), std::string::npos);
        xmlNode* details = transcript->parent;
        EXPECT_EQ(name_of(details), "details");
        EXPECT_EQ(xmlHasProp(details, BAD_CAST "open") != nullptr, expected[i].failed[0] == 't');
    }
    EXPECT_NE(text_of(rows[0]).find("Lists nothing."), std::string::npos);
    EXPECT_NE(text_of(rows[1]).find("setup should exit 0"), std::string::npos);
    EXPECT_NE(text_of(rows[1]).find("suite/native_vorl.cpp:80:5"), std::string::npos);
    EXPECT_EQ(by_id(page, "change-summary"), nullptr);

    ASSERT_NE(by_id(page, "status-filter"), nullptr);
    std::vector<std::string> filters;
    for (xmlNode* link : find(page, "a", "filter")) {
        filters.push_back(attribute_of(link, "data-filter") + ' ' + attribute_of(link, "href"));
    }
    EXPECT_EQ(filters, (std::vector<std::string>{"failed ?status=failed", "changed ?status=changed",
                                                 "all ?status=all"}));
}

// Two runs: a matrix of tests by runs, every test any run holds once; a cell per test and run,
// each leading to that test's transcript in that run; the second run compared with the first:
// the cells newly failing or fixed stand out, and the top counts them.
TEST(HtmlPage, TwoRunsMakeAMatrixWithTheirChanges) {
    const Folder folder;
    write_two_runs(folder);
    const support::XmlDocument page = page_of(folder, {"old.json", "new.json"});
    ASSERT_TRUE(page);
    EXPECT_EQ(attribute_of(find(page, "body").at(0), "data-view"), "matrix");
    const std::vector<xmlNode*> headings = find(page, "th", "run");
    ASSERT_EQ(headings.size(), 2u);
    EXPECT_EQ(attribute_of(headings[0], "data-baseline"), "true");
    EXPECT_NE(text_of(headings[1]).find("new-run"), std::string::npos);
    EXPECT_NE(text_of(headings[1]).find("3 passed, 1 failed"), std::string::npos);

    xmlNode* summary = by_id(page, "change-summary");
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(text_of(summary), "1 newly failing, 1 fixed");

    const std::vector<xmlNode*> rows = find(page, "tr", "test-row");
    const struct {
        const char* name;
        const char* statuses;
        const char* changes;
        const char* changed;
        const char* passes;
    } expected[] = {
        {"native_list_empty", "passed failed", "none newly-failing", "true", "passes in 1 of 2"},
        {"native_reply", "passed absent", "none none", "false", "passes in 1 of 1"},
        {"native_setup", "failed passed", "none fixed", "true", "passes in 1 of 2"},
        {"native_stop_all", "passed passed", "none none", "false", "passes in 2 of 2"},
        {"native_deliver", "absent passed", "none none", "false", "passes in 1 of 1"},
    };
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(attribute_of(rows[i], "data-test"), expected[i].name);
        EXPECT_EQ(attribute_of(rows[i], "data-changed"), expected[i].changed);
        const std::vector<xmlNode*> cells = cells_of(rows[i]);
        ASSERT_EQ(cells.size(), 2u);
        std::string statuses;
        std::string changes;
        for (xmlNode* cell : cells) {
            statuses += (statuses.empty() ? "" : " ") + attribute_of(cell, "data-status");
            changes += (changes.empty() ? "" : " ") + attribute_of(cell, "data-change");
            // A run that holds the test links to its transcript there; one that does not, nowhere.
            xmlNode* transcript = target_of(page, cell);
            EXPECT_EQ(transcript != nullptr, attribute_of(cell, "data-status") != "absent");
            if (transcript != nullptr) {
                EXPECT_EQ(attribute_of(transcript->parent, "data-run"),
                          attribute_of(cell, "data-run"));
            }
        }
        EXPECT_EQ(statuses, expected[i].statuses);
        EXPECT_EQ(changes, expected[i].changes);
        EXPECT_NE(text_of(rows[i]).find(expected[i].passes), std::string::npos);
    }
    // The failing cell of the newer run leads to that run's transcript of the test.
    EXPECT_NE(text_of(target_of(page, cells_of(rows[0])[1])).find("exit code 1"),
              std::string::npos);
    EXPECT_NE(text_of(cells_of(rows[0])[1]).find("newly failing"), std::string::npos);
}

// With --baseline, every other run is compared with it, and it stands first; without a
// baseline, three runs are not compared with one another, and a row changes where its runs
// disagree.
TEST(HtmlPage, ComparesWithTheBaselineGiven) {
    const Folder folder;
    write_two_runs(folder);
    folder.write("newer.json", folder.read("new.json"));
    const support::XmlDocument compared =
        page_of(folder, {"new.json", "newer.json", "--baseline", "old.json"});
    ASSERT_TRUE(compared);
    ASSERT_EQ(find(compared, "th", "run").size(), 3u);
    EXPECT_NE(text_of(find(compared, "th", "run")[0]).find("old-run"), std::string::npos);
    ASSERT_NE(by_id(compared, "change-summary"), nullptr);
    EXPECT_EQ(text_of(by_id(compared, "change-summary")), "2 newly failing, 2 fixed");

    const support::XmlDocument uncompared = page_of(folder, {"old.json", "new.json", "newer.json"});
    ASSERT_TRUE(uncompared);
    EXPECT_EQ(by_id(uncompared, "change-summary"), nullptr);
    std::vector<std::string> changed;
    for (xmlNode* row : find(uncompared, "tr", "test-row")) {
        if (attribute_of(row, "data-changed") == "true")
            changed.push_back(attribute_of(row, "data-test"));
    }
    EXPECT_EQ(changed, (std::vector<std::string>{"native_list_empty", "native_setup"}));
}

// A tool that writes markup, terminal colour codes and bytes that are not UTF-8, and a label
// with a script in it: the page shows all of it as text; no element, attribute or title of
// its own comes of it, and nothing on the page leads off it.
TEST(HtmlPage, HostileOutputStaysText) {
    const Folder folder;
    const std::string hostile =
        "<script>alert(1)</script><img src=x onerror=alert(2)>\\033[31mred\\033[0m \\377\\376 "
        "</title><a href=\"http://example.invalid/\">x</a>";
    folder.write("hostile", "#!/bin/sh\nprintf '" + hostile + "\\n' >&2\nprintf '" + hostile +
                                "\\n'\nexit 0\n");
    std::filesystem::permissions(folder.file("hostile"), std::filesystem::perms::owner_all);
    const report_tests::Ran run = report_tests::suite(
        folder, {"--vorl", "./hostile", "--label", "<script>alert(3)</script>", "--json",
                 "hostile.json", "native_list_empty", "native_setup"});
    ASSERT_EQ(run.exit_code, 101) << run.out << run.err;
    const support::XmlDocument page = page_of(folder, {"hostile.json"});
    ASSERT_TRUE(page);

    for (xmlNode* node : elements_of(page)) {
        const std::string name = name_of(node);
        EXPECT_TRUE(name != "img" && name != "iframe" && name != "object" && name != "embed")
            << name;
        for (xmlAttr* attribute = node->properties; attribute != nullptr;
             attribute = attribute->next) {
            const std::string attribute_name = reinterpret_cast<const char*>(attribute->name);
            EXPECT_FALSE(attribute_name.starts_with("on")) << name << " " << attribute_name;
            if (attribute_name == "src" || attribute_name == "href") {
                std::string value = attribute_of(node, attribute_name.c_str());
                for (char& c : value)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                EXPECT_FALSE(value.find("http") == 0 || value.find("javascript:") == 0) << value;
            }
        }
    }
    const std::vector<xmlNode*> scripts = find(page, "script");
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_NE(text_of(scripts[0]).find("URLSearchParams"), std::string::npos);
    const std::vector<xmlNode*> titles = find(page, "title");
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(text_of(titles[0]), "vorl-suite results");
    EXPECT_EQ(find(page, "a").size(), 3u + 2u * 2u);  // the filters, and each row's two links

    // All of it is there to read, as text: the label, and the tool's bytes in both transcripts;
    // in the failure message, which quotes standard error as the tool wrote it, the escape
    // character as its picture and the bytes that are not UTF-8 as U+FFFD.
    EXPECT_NE(text_of(by_id(page, "run-summary")).find("<script>alert(3)</script>"),
              std::string::npos);
    for (const char* id : {"r0-t0", "r0-t1"}) {
        ASSERT_NE(by_id(page, id), nullptr) << id;
        EXPECT_NE(
            text_of(by_id(page, id)).find("<script>alert(1)</script><img src=x onerror=alert(2)>"),
            std::string::npos)
            << id;
    }
    const std::string failure = text_of(first(by_id(page, "r0-t1"), "p"));
    EXPECT_NE(
        failure.find(
            "\u241B[31mred\u241B[0m \uFFFD\uFFFD </title><a href=\"http://example.invalid/\">"),
        std::string::npos)
        << failure;
}

}  // namespace
