#include "runner/report/junit_reporter.h"

#include <cstdio>

#include "process/file_descriptor.h"
#include "runner/core/run_tally.h"
#include "runner/report/xml_text.h"

namespace runner {
namespace {

std::string seconds_text(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

std::string attribute(std::string_view name, std::string_view value) {
    return ' ' + std::string(name) + "=\"" + xml_escape(value, XmlPlace::attribute) + '"';
}

std::string counts(const RunTotals& totals) {
    return attribute("tests", std::to_string(totals.finished())) +
           attribute("failures", std::to_string(totals.failed + totals.passed_unexpectedly)) +
           attribute("errors", "0");
}

std::string failure_element(const char* element, const TestCase& test, const FailureInfo& failure) {
    return "      <" + std::string(element) + attribute("message", failure.message) +
           attribute("type", "failure") + '>' +
           xml_escape(failure_text(test.name, failure), XmlPlace::content) + "</" + element + ">\n";
}

std::string system_out(const std::string& output) {
    if (output.empty()) return "";
    return "      <system-out>" + xml_escape(output, XmlPlace::content) + "</system-out>\n";
}

/// The elements inside a testcase; empty for a plain pass.
std::string testcase_body(const TestResult& result) {
    const TestCase& test = *result.test;
    switch (result.outcome) {
        case TestOutcome::passed: {
            std::string xml;
            // CI servers read a test that passed on a retry from these, one per failed try.
            for (const FailedTry& failed : result.failed_tries) {
                xml += failure_element("flakyFailure", test, failed.failure);
            }
            return xml;
        }
        case TestOutcome::ignored:
            return "      <skipped" + attribute("message", test.ignore_reason.value_or("ignored")) +
                   "/>\n";
        case TestOutcome::failed:
            return failure_element("failure", test, *result.failure) + system_out(result.output);
        case TestOutcome::failed_as_expected:
            return "      <skipped" +
                   attribute("message", "expected failure: " + result.failure->message) + "/>\n" +
                   system_out(result.output);
        case TestOutcome::passed_unexpectedly:
            return "      <failure" +
                   attribute("message", "test passed, but is listed as an expected failure") +
                   attribute("type", "unexpected pass") + "/>\n";
    }
    return "";
}

std::string testcase(const TestResult& result, std::string_view suite_name) {
    const TestCase& test = *result.test;
    const std::string xml =
        "    <testcase" + attribute("name", test.name) + attribute("classname", suite_name) +
        attribute("file", test.source_file) + attribute("line", std::to_string(test.start_line)) +
        attribute("time", seconds_text(result.seconds));
    const std::string body = testcase_body(result);
    return body.empty() ? xml + "/>\n" : xml + ">\n" + body + "    </testcase>\n";
}

}  // namespace

JunitReporter::JunitReporter(const std::vector<std::string>& paths, std::string suite_name)
    : suite_name_(std::move(suite_name)) {
    for (const std::string& path : paths) {
        process::Result<process::FileDescriptor> file = process::FileDescriptor::open_for_writing(
            path, process::FileDescriptor::Existing::discard, 0644, "write " + path);
        if (!file.ok()) {
            if (error_.empty()) error_ = file.error().description;
            continue;
        }
        files_.push_back(ReportFile{path, std::move(file).value()});
    }
}

void JunitReporter::test_finished(const TestResult& result) {
    const auto [known, added] = results_.try_emplace(result.test->name, result);
    if (!added && !worse_than(known->second.outcome, result.outcome)) known->second = result;
}

std::string JunitReporter::document(double seconds) const {
    RunTotals totals;
    for (const auto& [name, result] : results_) totals.count(result.outcome);
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites" + attribute("name", suite_name_) +
        counts(totals) + attribute("time", seconds_text(seconds)) + ">\n  <testsuite" +
        attribute("name", suite_name_) + counts(totals) +
        attribute("skipped", std::to_string(totals.ignored + totals.failed_as_expected)) +
        attribute("time", seconds_text(seconds)) + ">\n";
    if (!properties_.empty()) {
        xml += "    <properties>\n";
        for (const ReportProperty& property : properties_) {
            xml += "      <property" + attribute("name", property.name) +
                   attribute("value", property.value) + "/>\n";
        }
        xml += "    </properties>\n";
    }
    for (const auto& [name, result] : results_) xml += testcase(result, suite_name_);
    return xml + "  </testsuite>\n</testsuites>\n";
}

void JunitReporter::write_files(double seconds) {
    if (files_.empty()) return;
    const std::string xml = document(seconds);
    for (const ReportFile& file : files_) {
        const int error = process::write_all(file.fd.get(), xml);
        if (error != 0 && error_.empty()) {
            error_ = process::os_error("write " + file.path, error).description;
        }
    }
}

void JunitReporter::run_finished(const RunSummary& summary) {
    write_files(summary.seconds);
}

void JunitReporter::run_interrupted(int, double seconds) {
    write_files(seconds);
}

}  // namespace runner
