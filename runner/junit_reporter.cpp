/*
 * Collects results while the run goes on and turns them into one XML document at its end, whether
 * it finished or was interrupted. Both endings go through write_files, which builds the document
 * once and writes it to each path. A write error is kept in error_ for the caller to ask for and
 * stops neither the other files nor the run.
 */
#include "runner/junit_reporter.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "process/file_descriptor.h"
#include "runner/fd_sink.h"
#include "runner/xml_text.h"

namespace runner {
namespace {

// Three decimals, so 1.23456 becomes "1.235"; snprintf cuts a longer text to the buffer.
std::string seconds_text(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

// Starts with a space so that calls can be chained straight after an element's name: "tests" and
// "3" give ' tests="3"'. The value is escaped but the name is not, so names must be valid XML
// already.
std::string attribute(std::string_view name, std::string_view value) {
    return ' ' + std::string(name) + "=\"" + xml_escape(value, XmlPlace::attribute) + '"';
}

// Used for both testsuites and testsuite, whose numbers agree because there is one suite.
std::string counts(const RunTotals& totals) {
    return attribute("tests", std::to_string(totals.passed + totals.failed + totals.ignored)) +
           attribute("failures", std::to_string(totals.failed)) + attribute("errors", "0") +
           attribute("skipped", std::to_string(totals.ignored));
}

std::string testcase(const TestResult& result, std::string_view suite_name) {
    const TestCase& test = *result.test;
    std::string xml = "    <testcase" + attribute("name", test.name) +
                      attribute("classname", suite_name) + attribute("file", test.source_file) +
                      attribute("line", std::to_string(test.start_line)) +
                      attribute("time", seconds_text(result.seconds));
    switch (result.outcome) {
        // A passed test becomes an empty element: its output, and any earlier failed tries, stay
        // out of the report.
        case TestOutcome::passed:
            return xml + "/>\n";
        case TestOutcome::ignored:
            return xml + ">\n      <skipped" +
                   attribute("message", test.ignore_reason.value_or("ignored")) +
                   "/>\n    </testcase>\n";
        case TestOutcome::failed:
            break;
    }
    const FailureInfo& failure = *result.failure;
    // The message appears twice: alone in the attribute, and with the test's name and position in
    // the element's text.
    xml += ">\n      <failure" + attribute("message", failure.message) +
           attribute("type", "failure") + '>' +
           xml_escape(failure_text(test.name, failure), XmlPlace::content) + "</failure>\n";
    if (!result.output.empty()) {
        xml +=
            "      <system-out>" + xml_escape(result.output, XmlPlace::content) + "</system-out>\n";
    }
    return xml + "    </testcase>\n";
}

/// Creates or truncates `path` and writes `text` into it; returns 0 or an errno.
int write_file(const std::string& path, std::string_view text) {
    // An existing report is emptied on opening, so a write that fails later leaves a partial file,
    // not the old one.
    const process::FileDescriptor file(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    // The return value takes errno before the destructor of file runs, so closing cannot change
    // it.
    if (file.get() < 0) return errno;
    return write_all(file.get(), text);
}

}  // namespace

std::string JunitReporter::document(double seconds) {
    // Pointers into results_ spare copying the captured outputs; they hold as long as results_
    // does not grow, which it does not in here.
    std::vector<const TestResult*> ordered;
    RunTotals totals;
    for (const TestResult& result : results_) {
        ordered.push_back(&result);
        totals.count(result.outcome);
    }
    // Registry order, whatever order the tests finished in, so reports of two runs compare.
    std::sort(ordered.begin(), ordered.end(), [](const TestResult* a, const TestResult* b) {
        return a->test->name < b->test->name;
    });
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites" +
                      attribute("name", suite_name_) + counts(totals) +
                      attribute("time", seconds_text(seconds)) + ">\n  <testsuite" +
                      attribute("name", suite_name_) + counts(totals) +
                      attribute("time", seconds_text(seconds)) + ">\n";
    for (const TestResult* result : ordered) xml += testcase(*result, suite_name_);
    return xml + "  </testsuite>\n</testsuites>\n";
}

void JunitReporter::write_files(double seconds) {
    if (paths_.empty()) return;
    const std::string xml = document(seconds);
    for (const std::string& path : paths_) {
        const int error = write_file(path, xml);
        // The loop goes on after a failure. If the first two of three paths fail, the third is
        // still written and error_ tells of the first.
        if (error != 0 && error_.empty()) error_ = os_error_text("write " + path, error);
    }
}

void JunitReporter::run_finished(const RunSummary& summary) {
    write_files(summary.seconds);
}

// The signal leaves no trace in the document, which simply holds the tests that finished.
void JunitReporter::run_interrupted(int, double seconds) {
    write_files(seconds);
}

}  // namespace runner
