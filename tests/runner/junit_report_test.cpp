// The JUnit report, read back with a real XML parser.

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/runner/demo_run.h"
#include "tests/runner/replacement_character.h"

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

using runner_tests::fffd;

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
    EXPECT_EQ(attribute(root, "skipped"), "<missing>");  // the schema has no place for it
    const std::vector<xmlNode*> suites = children(root, "testsuite");
    ASSERT_EQ(suites.size(), 1u);
    EXPECT_EQ(attribute(suites[0], "tests"), "6");
    EXPECT_EQ(attribute(suites[0], "skipped"), "1");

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
              "bytes " + fffd + fffd + " <tag> & \"quoted\" " + fffd + " end");
    const std::vector<xmlNode*> bad_out = children(cases[3], "system-out");
    ASSERT_EQ(bad_out.size(), 1u);
    EXPECT_NE(content(bad_out[0]).find("printed \xC3\xA9 " + fffd + " <out>\n"), std::string::npos);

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

// A report file that cannot be written is an error before any test runs.
TEST(JunitReport, UnwritablePathStopsTheRunBeforeItStarts) {
    const std::string path = "/nonexistent-dir/report.xml";
    for (const demo::DemoRun& run :
         {demo::run_demo({"--junit", path, "alpha_passes_too"}),
          demo::run_demo({"alpha_passes_too"}, {{"XML_OUTPUT_FILE", path}})}) {
        EXPECT_EQ(run.exit_code, 101);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err,
                  "error: cannot write " + path + ": No such file or directory (os error 2)\n");
    }
}

/// Problems the schema check found, one per line; empty when the document is valid.
std::string schema_problems(xmlDoc* doc) {
    using Parser = std::unique_ptr<xmlSchemaParserCtxt, decltype(&xmlSchemaFreeParserCtxt)>;
    using Schema = std::unique_ptr<xmlSchema, decltype(&xmlSchemaFree)>;
    using Validator = std::unique_ptr<xmlSchemaValidCtxt, decltype(&xmlSchemaFreeValidCtxt)>;
    const Parser parser(xmlSchemaNewParserCtxt(JUNIT_XSD), &xmlSchemaFreeParserCtxt);
    const Schema schema(xmlSchemaParse(parser.get()), &xmlSchemaFree);
    if (!schema) return "cannot read the schema " JUNIT_XSD;
    const Validator validator(xmlSchemaNewValidCtxt(schema.get()), &xmlSchemaFreeValidCtxt);
    std::string problems;
    xmlSchemaSetValidStructuredErrors(
        validator.get(),
        [](void* out, xmlError* error) {
            *static_cast<std::string*>(out) += std::string(error->message);
        },
        &problems);
    if (xmlSchemaValidateDoc(validator.get(), doc) != 0 && problems.empty()) problems = "invalid";
    return problems;
}

/// Removes every element named `name` below `parent`; returns how many there were.
int remove_elements(xmlNode* parent, const std::string& name) {
    int removed = 0;
    for (xmlNode* child = parent->children; child != nullptr;) {
        xmlNode* next = child->next;
        if (child->type == XML_ELEMENT_NODE && name == reinterpret_cast<const char*>(child->name)) {
            xmlUnlinkNode(child);
            xmlFreeNode(child);
            ++removed;
        } else {
            removed += remove_elements(child, name);
        }
        child = next;
    }
    return removed;
}

/// The report of a run with everything the schema does not know of by itself: a property,
/// a flaky test (with retries) and an expected failure. Null when the run or parse failed.
XmlDocument run_with_every_addition(const demo::StateDir& state) {
    const std::string list = state.path() + "/expected.txt";
    std::ofstream(list) << "alpha_fails\n";
    const std::string path = state.path() + "/additions.xml";
    const demo::DemoRun run =
        demo::run_demo_in(state,
                          {"--junit", path, "--retries", "2", "--expected-failures", list,
                           "--demo-tool", "/opt/tool", "--label", "demo <run>", "alpha", "flaky"},
                          {{"DEMO_REGISTRY", "more"}});
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    return parse(state.read("additions.xml"));
}

bool schema_present() {
    return std::ifstream(JUNIT_XSD).good();
}

// The report of a run with every outcome validates against the common JUnit schema; the
// <flakyFailure> elements of a test that passed on a retry are the one addition to it.
TEST(JunitReport, ValidatesAgainstTheSchema) {
    if (!schema_present()) GTEST_SKIP() << "no JUnit schema at " JUNIT_XSD " to validate against";
    const demo::StateDir state;
    const std::string path = state.path() + "/every-outcome.xml";
    const demo::DemoRun plain = demo::run_demo_in(
        state, {"--junit", path, "alpha", "bad_bytes", "ignored", "throws_runtime"});
    ASSERT_EQ(plain.exit_code, 101) << plain.err;
    const XmlDocument doc = parse(state.read("every-outcome.xml"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(schema_problems(doc.get()), "");

    const XmlDocument retried_doc = run_with_every_addition(state);
    ASSERT_TRUE(retried_doc);
    EXPECT_EQ(remove_elements(xmlDocGetRootElement(retried_doc.get()), "flakyFailure"), 1);
    EXPECT_EQ(schema_problems(retried_doc.get()), "");
}

// The run's properties sit in the suite, its label and platform first; a test that passed on
// a retry carries a <flakyFailure> per failed try; an expected failure is skipped with the
// reason.
TEST(JunitReport, CarriesPropertiesFlakyTriesAndExpectedFailures) {
    const demo::StateDir state;
    const XmlDocument doc = run_with_every_addition(state);
    ASSERT_TRUE(doc);
    xmlNode* suite = children(xmlDocGetRootElement(doc.get()), "testsuite").at(0);
    EXPECT_EQ(attribute(suite, "skipped"), "1");
    EXPECT_EQ(attribute(suite, "failures"), "0");
    const std::vector<xmlNode*> properties = children(suite, "properties");
    ASSERT_EQ(properties.size(), 1u);
    const std::vector<xmlNode*> property = children(properties[0], "property");
    ASSERT_EQ(property.size(), 3u);
    EXPECT_EQ(attribute(property[0], "name"), "label");
    EXPECT_EQ(attribute(property[0], "value"), "demo <run>");
    EXPECT_EQ(attribute(property[1], "name"), "platform");
    EXPECT_NE(attribute(property[1], "value").find('-'), std::string::npos);
    EXPECT_EQ(attribute(property[2], "name"), "demo_tool");
    EXPECT_EQ(attribute(property[2], "value"), "/opt/tool");

    const std::vector<xmlNode*> cases = children(suite, "testcase");
    ASSERT_EQ(cases.size(), 2u);
    const std::vector<xmlNode*> skipped = children(cases[0], "skipped");
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(attribute(skipped[0], "message"), "expected failure: alpha went wrong");
    EXPECT_TRUE(children(cases[0], "failure").empty());
    const std::vector<xmlNode*> flaky = children(cases[1], "flakyFailure");
    ASSERT_EQ(flaky.size(), 1u);
    EXPECT_EQ(attribute(flaky[0], "message"), "first try fails");
    EXPECT_TRUE(children(cases[1], "failure").empty());
}

}  // namespace
