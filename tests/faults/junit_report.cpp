#include "tests/faults/junit_report.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <memory>

namespace faults {
namespace {

struct DocumentFree {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

struct XmlFree {
    void operator()(xmlChar* text) const { xmlFree(text); }
};

bool named(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE &&
           xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

std::string attribute(xmlNode* node, const char* name) {
    std::unique_ptr<xmlChar, XmlFree> value(
        xmlGetProp(node, reinterpret_cast<const xmlChar*>(name)));
    return value ? reinterpret_cast<const char*>(value.get()) : "";
}

std::string content(xmlNode* node) {
    std::unique_ptr<xmlChar, XmlFree> value(xmlNodeGetContent(node));
    return value ? reinterpret_cast<const char*>(value.get()) : "";
}

TestVerdict verdict(xmlNode* testcase) {
    TestVerdict result;
    for (xmlNode* child = testcase->children; child != nullptr; child = child->next) {
        if (named(child, "failure")) {
            result.failed = true;
            result.message = attribute(child, "message");
            result.failure_text = content(child);
        } else if (named(child, "skipped")) {
            result.skipped = true;
        }
    }
    return result;
}

}  // namespace

std::optional<JunitReport> read_junit_report(const std::string& path, std::string& error) {
    const std::unique_ptr<xmlDoc, DocumentFree> document(
        xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR));
    if (!document) {
        error = "cannot parse " + path;
        return std::nullopt;
    }
    xmlNode* root = xmlDocGetRootElement(document.get());
    if (root == nullptr || !named(root, "testsuites")) {
        error = "cannot read " + path + ": no <testsuites>";
        return std::nullopt;
    }
    JunitReport report;
    report.failures = std::atoi(attribute(root, "failures").c_str());
    for (xmlNode* suite = root->children; suite != nullptr; suite = suite->next) {
        if (!named(suite, "testsuite")) continue;
        for (xmlNode* test = suite->children; test != nullptr; test = test->next) {
            if (named(test, "testcase")) report.tests[attribute(test, "name")] = verdict(test);
        }
    }
    return report;
}

}  // namespace faults
