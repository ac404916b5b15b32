#include "report/junit_document.h"

#include <charconv>
#include <optional>
#include <vector>

#include "runner/core/test_result.h"
#include "runner/report/junit_reporter.h"

namespace report {
namespace {

/// The name the suite gives its test suite in the report: its program's.
constexpr const char* suite_name = "vorl-suite";

/// "FILE:LINE:COLUMN" as a failure's position; the file may hold colons itself.
runner::FailureInfo failure_at(const std::string& message, const std::string& location,
                               const std::string& error = {}) {
    runner::FailureInfo failure{message, location, 0, 0, error};
    const std::size_t column_colon = location.rfind(':');
    if (column_colon == std::string::npos || column_colon == 0) return failure;
    const std::size_t line_colon = location.rfind(':', column_colon - 1);
    if (line_colon == std::string::npos) return failure;
    const char* text = location.data();
    unsigned line = 0;
    unsigned column = 0;
    const auto line_read = std::from_chars(text + line_colon + 1, text + column_colon, line);
    const auto column_read =
        std::from_chars(text + column_colon + 1, text + location.size(), column);
    if (line_read.ec != std::errc() || line_read.ptr != text + column_colon ||
        column_read.ec != std::errc() || column_read.ptr != text + location.size()) {
        return failure;
    }
    failure.file = location.substr(0, line_colon);
    failure.line = line;
    failure.column = column;
    return failure;
}

runner::TestOutcome outcome_of(TestStatus status) {
    switch (status) {
        case TestStatus::passed:
        case TestStatus::flaky:
            return runner::TestOutcome::passed;
        case TestStatus::expected_failure:
            return runner::TestOutcome::failed_as_expected;
        case TestStatus::unexpectedly_passing:
            return runner::TestOutcome::passed_unexpectedly;
        case TestStatus::ignored:
            return runner::TestOutcome::ignored;
        case TestStatus::failed:
        case TestStatus::error:
        case TestStatus::not_run:
        case TestStatus::interrupted:
            return runner::TestOutcome::failed;
    }
    return runner::TestOutcome::failed;
}

runner::TestResult result_of(const runner::TestCase& test, const TestRecord& record) {
    runner::TestResult result;
    result.test = &test;
    result.outcome = outcome_of(record.status);
    if (record.status == TestStatus::failed || record.status == TestStatus::error ||
        record.status == TestStatus::expected_failure) {
        result.failure = failure_at(record.message, record.location, record.error);
    }
    result.output = record.output;
    result.seconds = record.seconds;
    result.try_number = record.try_number;
    result.tries_allowed = record.tries_allowed;
    for (const FailedTry& failed : record.failed_tries) {
        result.failed_tries.push_back(runner::FailedTry{failure_at(failed.message, failed.location),
                                                        failed.output, failed.seconds,
                                                        failed.number});
    }
    result.warnings = record.warnings;
    return result;
}

}  // namespace

std::string junit_document(const RunResults& run) {
    // The reporter reads the rows through views: they stay in `run` and `rows` meanwhile.
    std::vector<runner::TestCase> rows(run.tests.size());
    for (std::size_t i = 0; i < run.tests.size(); ++i) {
        const TestInfo& info = run.tests[i];
        rows[i].name = info.name;
        rows[i].source_file = info.file;
        rows[i].start_line = info.line;
        rows[i].ignored = info.ignored;
        if (!run.records[i].reason.empty()) rows[i].ignore_reason = run.records[i].reason;
        rows[i].description = info.description;
    }
    runner::RunStart start;
    start.selected = rows.size();
    for (const runner::TestCase& row : rows) start.tests.push_back(&row);
    start.properties.push_back({"vorl", run.tool});
    start.properties.push_back({"suite_version", run.suite_version});
    if (!run.suite_revision.empty())
        start.properties.push_back({"suite_revision", run.suite_revision});
    start.identity.label = run.label;
    start.identity.platform = run.platform;

    runner::JunitReporter junit({}, suite_name);
    junit.run_started(start);
    runner::JunitReporter::Ending ending;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TestRecord& record = run.records[i];
        if (record.status == TestStatus::not_run) continue;
        if (record.status == TestStatus::interrupted) {
            ending.running.push_back(
                runner::InterruptedTest{&rows[i], record.seconds, record.output});
            continue;
        }
        junit.test_finished(result_of(rows[i], record));
    }
    ending.not_run_reason = run.ending == RunEnding::interrupted
                                ? "the run was interrupted by " + run.signal
                                : "--fail-fast stopped the run after a failure";
    ending.warnings = run.warnings;
    return junit.document(run.seconds, ending);
}

}  // namespace report
