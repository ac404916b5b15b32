/*
 * Turns a JUnit XML file into verdicts keyed by test name, plus the two totals stated on its root.
 * The reader checks the root, then walks two levels, from suites to test cases, and passes each
 * case to `verdict`, which looks only at direct children.
 */
#include "tests/faults/junit_report.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>

#include "tests/support/xml_reading.h"

namespace faults {
namespace {

// A case with no matching child keeps every flag false, which means it passed.
TestVerdict verdict(xmlNode* testcase) {
    TestVerdict result;
    for (xmlNode* child = testcase->children; child != nullptr; child = child->next) {
        if (support::is_element(child, "failure") || support::is_element(child, "error")) {
            // An error child sets both flags, so `failed` alone covers either kind.
            result.failed = true;
            result.error = support::is_element(child, "error");
            result.message = support::attribute_of(child, "message");
            result.failure_text = support::text_of(child);
        } else if (support::is_element(child, "skipped")) {
            result.skipped = true;
        }
    }
    return result;
}

}  // namespace

std::optional<JunitReport> read_junit_report(const std::string& path, std::string& error) {
    const support::XmlDocument document(
        xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR));
    if (!document) {
        error = "cannot parse " + path;
        return std::nullopt;
    }
    xmlNode* root = xmlDocGetRootElement(document.get());
    if (root == nullptr || !support::is_element(root, "testsuites")) {
        error = "cannot read " + path + ": no <testsuites>";
        return std::nullopt;
    }
    JunitReport report;
    report.failures = std::atoi(support::attribute_of(root, "failures").c_str());
    report.errors = std::atoi(support::attribute_of(root, "errors").c_str());
    for (xmlNode* suite = root->children; suite != nullptr; suite = suite->next) {
        if (!support::is_element(suite, "testsuite")) continue;
        // Names are keys across all suites, so a repeated name keeps the last verdict read.
        for (xmlNode* test = suite->children; test != nullptr; test = test->next) {
            if (support::is_element(test, "testcase"))
                report.tests[support::attribute_of(test, "name")] = verdict(test);
        }
    }
    return report;
}

}  // namespace faults
