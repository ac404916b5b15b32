// The JUnit report, read back with a real XML parser.

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/runner/demo_run.h"

namespace {

using XmlDocument = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

XmlDocument parse(const std::string& text) {
    return XmlDocument(xmlReadMemory(text.data(), static_cast<int>(text.size()), "report.xml",
                                     nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR),
                       &xmlFreeDoc);
}

std::string attribute(xmlNode* node, const char* name) {
    const std::unique_ptr<xmlChar, void (*)(void*)> value(
        xmlGetProp(node, reinterpret_cast<const xmlChar*>(name)), xmlFree);
    return value ? reinterpret_cast<const char*>(value.get()) : "<missing>";
}

std::string content(xmlNode* node) {
    const std::unique_ptr<xmlChar, void (*)(void*)> text(xmlNodeGetContent(node), xmlFree);
    return text ? reinterpret_cast<const char*>(text.get()) : "";
}

std::vector<xmlNode*> children(xmlNode* parent, const std::string& name) {
    std::vector<xmlNode*> found;
    for (xmlNode* child = parent->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && name == reinterpret_cast<const char*>(child->name)) {
            found.push_back(child);
        }
    }
    return found;
}

const std::string replacement = "\xEF\xBF\xBD";

// The report is well-formed whatever bytes the tests printed, and carries names, counts,
// failures with message and position, skipped rows and captured output.
TEST(JunitReport, IsWellFormedAndComplete) {
    const demo::StateDir state;
    const std::string path = state.path() + "/report.xml";
    const demo::DemoRun run = demo::run_demo_in(
        state, {"--junit", path, "alpha", "bad_bytes", "ignored_with_reason", "throws_runtime"});
    ASSERT_EQ(run.exit_code, 101) << run.err;

    const std::string text = state.read("report.xml");
    const XmlDocument doc = parse(text);
    ASSERT_TRUE(doc) << text;
    xmlNode* root = xmlDocGetRootElement(doc.get());
    ASSERT_STREQ(reinterpret_cast<const char*>(root->name), "testsuites");
    EXPECT_EQ(attribute(root, "tests"), "6");
    EXPECT_EQ(attribute(root, "failures"), "3");
    EXPECT_EQ(attribute(root, "skipped"), "1");
    const std::vector<xmlNode*> suites = children(root, "testsuite");
    ASSERT_EQ(suites.size(), 1u);
    EXPECT_EQ(attribute(suites[0], "tests"), "6");

    const std::vector<xmlNode*> cases = children(suites[0], "testcase");
    std::vector<std::string> names;
    for (xmlNode* c : cases) names.push_back(attribute(c, "name"));
    EXPECT_EQ(names, (std::vector<std::string>{"alpha_fails", "alpha_passes", "alpha_passes_too",
                                               "bad_bytes_fails", "ignored_with_reason",
                                               "throws_runtime_error"}));
    ASSERT_EQ(cases.size(), 6u);
    for (xmlNode* c : cases) EXPECT_NE(attribute(c, "time"), "<missing>");

    const std::vector<xmlNode*> alpha_failure = children(cases[0], "failure");
    ASSERT_EQ(alpha_failure.size(), 1u);
    EXPECT_EQ(attribute(alpha_failure[0], "message"), "alpha went wrong");
    EXPECT_NE(content(alpha_failure[0]).find("failed at tests/runner/demo_suite.cpp:"),
              std::string::npos);
    const std::vector<xmlNode*> alpha_out = children(cases[0], "system-out");
    ASSERT_EQ(alpha_out.size(), 1u);
    EXPECT_NE(content(alpha_out[0]).find("alpha output\n"), std::string::npos);
    EXPECT_TRUE(children(cases[1], "failure").empty());

    const std::vector<xmlNode*> bad = children(cases[3], "failure");
    ASSERT_EQ(bad.size(), 1u);
    EXPECT_EQ(attribute(bad[0], "message"),
              "bytes " + replacement + replacement + " <tag> & \"quoted\" " + replacement + " end");
    const std::vector<xmlNode*> bad_out = children(cases[3], "system-out");
    ASSERT_EQ(bad_out.size(), 1u);
    EXPECT_NE(content(bad_out[0]).find("printed \xC3\xA9 " + replacement + " <out>\n"),
              std::string::npos);

    const std::vector<xmlNode*> skipped = children(cases[4], "skipped");
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(attribute(skipped[0], "message"), "not today");
    EXPECT_NE(attribute(children(cases[5], "failure").at(0), "message").find("boom"),
              std::string::npos);
}

// XML_OUTPUT_FILE asks for the same report without any option.
TEST(JunitReport, XmlOutputFileVariableWritesIt) {
    const demo::StateDir state;
    const std::string path = state.path() + "/from-env.xml";
    const demo::DemoRun run =
        demo::run_demo_in(state, {"alpha_passes_too"}, {{"XML_OUTPUT_FILE", path}});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const XmlDocument doc = parse(state.read("from-env.xml"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(attribute(xmlDocGetRootElement(doc.get()), "tests"), "1");
}

// A report file that cannot be written is an output error.
TEST(JunitReport, UnwritablePathIsAnError) {
    const demo::DemoRun run =
        demo::run_demo({"--junit", "/nonexistent-dir/report.xml", "alpha_passes_too"});
    EXPECT_EQ(run.exit_code, 101);
    EXPECT_TRUE(run.err.starts_with("error: cannot write /nonexistent-dir/report.xml: "))
        << run.err;
}

}  // namespace
