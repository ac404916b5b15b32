#include "runner/report/junit_reporter.h"

#include <cstdio>

#include "process/signal_name.h"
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

/// How many testcases a document holds, and of what kind.
struct CaseCounts {
    std::size_t tests = 0;
    std::size_t failures = 0;
    std::size_t errors = 0;
    std::size_t skipped = 0;
};

std::string counts(const CaseCounts& counts) {
    return attribute("tests", std::to_string(counts.tests)) +
           attribute("failures", std::to_string(counts.failures)) +
           attribute("errors", std::to_string(counts.errors));
}

std::string failure_element(const char* element, const TestCase& test, const FailureInfo& failure,
                            std::string_view type = "failure") {
    return "      <" + std::string(element) + attribute("message", failure.message) +
           attribute("type", type) + '>' +
           xml_escape(failure_text(test.name, failure), XmlPlace::content) + "</" + element + ">\n";
}

std::string text_element(std::string_view element, std::string_view text) {
    if (text.empty()) return "";
    return "<" + std::string(element) + '>' + xml_escape(text, XmlPlace::content) + "</" +
           std::string(element) + ">";
}

std::string system_out(const std::string& output) {
    if (output.empty()) return "";
    return "      " + text_element("system-out", output) + "\n";
}

std::string system_err(const std::vector<std::string>& warnings, std::string_view indent) {
    if (warnings.empty()) return "";
    std::string lines;
    for (const std::string& warning : warnings) lines += "warning: " + warning + '\n';
    return std::string(indent) + text_element("system-err", lines) + "\n";
}

/// A failed try of a test that passed on a retry, as CI servers read it: its failure, with
/// the failure text as the stack trace and the try's output.
std::string flaky_failure(const TestCase& test, const FailedTry& failed) {
    return "      <flakyFailure" + attribute("message", failed.failure.message) +
           attribute("type", "failure") + '>' +
           text_element("stackTrace", failure_text(test.name, failed.failure)) +
           text_element("system-out", failed.output) + "</flakyFailure>\n";
}

/// The elements inside a testcase; empty for a plain pass whose output is not shown.
std::string testcase_body(const TestResult& result, bool show_output) {
    const TestCase& test = *result.test;
    switch (result.outcome) {
        case TestOutcome::passed: {
            std::string xml;
            for (const FailedTry& failed : result.failed_tries) xml += flaky_failure(test, failed);
            return show_output ? xml + system_out(result.output) : xml;
        }
        case TestOutcome::ignored:
            return "      <skipped" + attribute("message", test.ignore_reason.value_or("ignored")) +
                   "/>\n";
        case TestOutcome::failed:
            if (!result.failure->error.empty()) {
                return failure_element("error", test, *result.failure, result.failure->error) +
                       system_out(result.output);
            }
            return failure_element("failure", test, *result.failure) + system_out(result.output);
        case TestOutcome::failed_as_expected:
            return "      <skipped" +
                   attribute("message", "expected failure: " + result.failure->message) + "/>\n" +
                   system_out(result.output);
        case TestOutcome::passed_unexpectedly:
            return "      <failure" +
                   attribute("message", "test passed, but is listed as an expected failure") +
                   attribute("type", "unexpected pass") + "/>\n" + system_out(result.output);
    }
    return "";
}

std::string testcase(const TestCase& test, double seconds, std::string_view suite_name,
                     const std::string& body) {
    const std::string xml =
        "    <testcase" + attribute("name", test.name) + attribute("classname", suite_name) +
        attribute("file", test.source_file) + attribute("line", std::to_string(test.start_line)) +
        attribute("time", seconds_text(seconds));
    return body.empty() ? xml + "/>\n" : xml + ">\n" + body + "    </testcase>\n";
}

void count_result(CaseCounts& counts, const TestResult& result) {
    ++counts.tests;
    switch (result.outcome) {
        case TestOutcome::passed:
            return;
        case TestOutcome::failed:
            if (result.failure && !result.failure->error.empty()) {
                ++counts.errors;
            } else {
                ++counts.failures;
            }
            return;
        case TestOutcome::passed_unexpectedly:
            ++counts.failures;
            return;
        case TestOutcome::ignored:
        case TestOutcome::failed_as_expected:
            ++counts.skipped;
            return;
    }
}

}  // namespace

JunitReporter::JunitReporter(const std::vector<std::string>& paths, std::string suite_name,
                             bool show_output)
    : files_(paths), suite_name_(std::move(suite_name)), show_output_(show_output) {}

void JunitReporter::run_started(const RunStart& start) {
    // The run's name and platform first, so that reports of several runs can be told apart.
    properties_.clear();
    if (!start.identity.label.empty()) {
        properties_.push_back({"label", start.identity.label});
        properties_.push_back({"platform", start.identity.platform});
    }
    properties_.insert(properties_.end(), start.properties.begin(), start.properties.end());
    selected_ = start.tests;
}

void JunitReporter::test_finished(const TestResult& result) {
    const auto [known, added] = results_.try_emplace(result.test->name, result);
    if (!added && !worse_than(known->second.outcome, result.outcome)) known->second = result;
}

std::string JunitReporter::document(double seconds, const Ending& ending) const {
    CaseCounts totals;
    std::map<std::string_view, std::string> cases;  // by name, so in registry order
    for (const auto& [name, result] : results_) {
        count_result(totals, result);
        cases[name] =
            testcase(*result.test, result.seconds, suite_name_,
                     testcase_body(result, show_output_) + system_err(result.warnings, "      "));
    }
    for (const InterruptedTest& cut : ending.running) {
        if (cases.contains(cut.test->name)) continue;
        ++totals.tests;
        ++totals.errors;
        cases[cut.test->name] =
            testcase(*cut.test, cut.seconds, suite_name_,
                     "      <error" + attribute("message", ending.not_run_reason) +
                         attribute("type", "interrupted") + "/>\n" + system_out(cut.output));
    }
    for (const TestCase* test : selected_) {
        if (cases.contains(test->name)) continue;
        ++totals.tests;
        ++totals.skipped;
        cases[test->name] = testcase(
            *test, 0, suite_name_,
            "      <skipped" + attribute("message", "not run: " + ending.not_run_reason) + "/>\n");
    }
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites" +
                      attribute("name", suite_name_) + counts(totals) +
                      attribute("time", seconds_text(seconds)) + ">\n  <testsuite" +
                      attribute("name", suite_name_) + counts(totals) +
                      attribute("skipped", std::to_string(totals.skipped)) +
                      attribute("time", seconds_text(seconds)) + ">\n";
    if (!properties_.empty()) {
        xml += "    <properties>\n";
        for (const ReportProperty& property : properties_) {
            xml += "      <property" + attribute("name", property.name) +
                   attribute("value", property.value) + "/>\n";
        }
        xml += "    </properties>\n";
    }
    for (const auto& [name, text] : cases) xml += text;
    xml += system_err(ending.warnings, "    ");
    return xml + "  </testsuite>\n</testsuites>\n";
}

void JunitReporter::write_files(double seconds, const Ending& ending) {
    if (!files_.empty()) files_.write(document(seconds, ending));
}

void JunitReporter::run_finished(const RunSummary& summary) {
    write_files(summary.seconds,
                Ending{"--fail-fast stopped the run after a failure", {}, summary.warnings});
}

void JunitReporter::run_interrupted(const RunInterruption& interruption) {
    const std::string signal = process::signal_name(interruption.signal);
    write_files(interruption.seconds, Ending{"the run was interrupted by " + signal,
                                             interruption.running, interruption.warnings});
}

}  // namespace runner
