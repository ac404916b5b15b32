#include "runner/report/json_reporter.h"

#include "process/signal_name.h"
#include "runner/report/json_text.h"
#include "runner/report/results_members.h"
#include "runner/report/test_list.h"

namespace runner {
namespace {

const char* event_name(TestOutcome outcome) {
    switch (outcome) {
        case TestOutcome::passed:
            return results::ok;
        case TestOutcome::failed:
        case TestOutcome::passed_unexpectedly:
        case TestOutcome::failed_as_expected:
            return results::failed;
        case TestOutcome::ignored:
            return results::ignored;
    }
    return results::failed;
}

/// The counts as the console's summary gives them.
JsonLine& counts(JsonLine& line, const RunTotals& totals) {
    return line.number(results::passed, totals.passed)
        .number(results::failed, totals.failed)
        .number(results::ignored, totals.ignored)
        .number(results::measured, 0);
}

/// A failure's message and the position of the failing check, and why it is an error when it
/// is one.
JsonLine& failure_members(JsonLine& line, const FailureInfo& failure) {
    line.text(results::message, failure.message)
        .text(results::location, failure.file + ':' + std::to_string(failure.line) + ':' +
                                     std::to_string(failure.column));
    if (!failure.error.empty()) line.text(results::error, failure.error);
    return line;
}

std::string string_array(const std::vector<std::string>& texts) {
    std::string array = "[";
    for (const std::string& text : texts) {
        if (array.size() > 1) array += ',';
        array += json_string(text);
    }
    return array + ']';
}

/// The members that name the run in a results file, after its properties.
JsonLine& identity_members(JsonLine& line, const RunStart& start) {
    const RunIdentity& identity = start.identity;
    std::string cut_from = "[";
    for (const TestCase* test : identity.cut_from) {
        if (cut_from.size() > 1) cut_from += ',';
        cut_from += json_string(test->name);
    }
    std::string tests = "[";
    for (const TestCase* test : start.tests) {
        if (tests.size() > 1) tests += ',';
        JsonLine entry;
        tests += test_members(entry, *test).object();
    }
    return line.text(results::started_at, identity.started_at)
        .raw(results::shard, JsonLine()
                                 .number(results::shard_index, identity.shard_index)
                                 .number(results::shard_count, identity.shard_count)
                                 .object())
        .raw(results::selection, cut_from + ']')
        .raw(results::filters, JsonLine()
                                   .raw(results::include, string_array(identity.filters))
                                   .raw(results::skip, string_array(identity.skips))
                                   .flag(results::exact, identity.exact)
                                   .object())
        .raw(results::tests, tests + ']');
}

/// The failed tries of a flaky pass, each with its number, time, failure and output.
std::string failed_tries_array(const TestResult& result) {
    std::string array = "[";
    for (const FailedTry& failed : result.failed_tries) {
        if (array.size() > 1) array += ',';
        JsonLine entry;
        entry.number(results::try_number, failed.try_number)
            .seconds(results::exec_time, failed.seconds);
        failure_members(entry, failed.failure).text(results::output, failed.output);
        array += entry.object();
    }
    return array + ']';
}

}  // namespace

void JsonReporter::run_started(const RunStart& start) {
    const bool results_file = stream_ == JsonStream::results_file;
    JsonLine line;
    line.text(results::type, results::suite).text(results::event, results::started);
    if (results_file) line.text(results::format, RESULTS_FORMAT);
    line.number(results::test_count, start.selected);
    if (start.shuffle_seed) line.number(results::shuffle_seed, *start.shuffle_seed);
    if (results_file) {
        line.text(results::label, start.identity.label)
            .text(results::platform, start.identity.platform);
    }
    for (const ReportProperty& property : start.properties) {
        line.text(property.name, property.value);
    }
    if (results_file) identity_members(line, start);
    out_.write(line.line());
}

void JsonReporter::test_started(const TestCase& test) {
    out_.write(JsonLine()
                   .text(results::type, results::test)
                   .text(results::event, results::started)
                   .text(results::name, test.name)
                   .line());
}

void JsonReporter::test_finished(const TestResult& result) {
    totals_.count(result.outcome, result.flaky());
    JsonLine line;
    line.text(results::type, results::test)
        .text(results::name, result.test->name)
        .text(results::event, event_name(result.outcome))
        .seconds(results::exec_time, result.seconds);
    switch (result.outcome) {
        case TestOutcome::passed:
            if (result.flaky()) {
                line.flag(results::flaky, true)
                    .number(results::try_number, result.try_number)
                    .number(results::tries_allowed, result.tries_allowed)
                    .raw(results::failed_tries, failed_tries_array(result));
            }
            // A results file keeps every test's output, an empty one too: the page then tells
            // a test that printed nothing from a report that kept nothing.
            if (stream_ == JsonStream::results_file || (show_output_ && !result.output.empty())) {
                line.text(results::output, result.output);
            }
            break;
        case TestOutcome::failed:
            failure_members(line, *result.failure).text(results::output, result.output);
            if (result.tries_allowed > 1) line.number(results::tries, result.try_number);
            break;
        case TestOutcome::ignored:
            if (result.test->ignore_reason) line.text(results::reason, *result.test->ignore_reason);
            break;
        case TestOutcome::failed_as_expected:
            line.flag(results::expected, true)
                .text(results::reason, results::reason_expected_failure);
            failure_members(line, *result.failure).text(results::output, result.output);
            break;
        case TestOutcome::passed_unexpectedly:
            line.text(results::reason, results::reason_unexpectedly_passing)
                .text(results::output, result.output);
            break;
    }
    if (!result.warnings.empty()) line.raw(results::warnings, string_array(result.warnings));
    out_.write(line.line());
}

void JsonReporter::test_slow(std::string_view name, std::string_view seconds) {
    out_.write(JsonLine()
                   .text(results::type, results::test)
                   .text(results::event, results::slow)
                   .text(results::name, name)
                   .text(results::after, seconds)
                   .line());
}

void JsonReporter::run_finished(const RunSummary& summary) {
    JsonLine line;
    line.text(results::type, results::suite)
        .text(results::event, summary.passed ? results::ok : results::failed);
    counts(line, summary.totals)
        .number(results::filtered_out, summary.filtered_out)
        .seconds(results::exec_time, summary.seconds)
        .number(results::flaky, summary.totals.flaky)
        .number(results::expected_failures, summary.totals.failed_as_expected)
        .number(results::unexpectedly_passing, summary.totals.passed_unexpectedly)
        .number(results::not_run, summary.not_run);
    if (!summary.warnings.empty()) line.raw(results::warnings, string_array(summary.warnings));
    out_.write(line.line());
}

void JsonReporter::run_interrupted(const RunInterruption& interruption) {
    std::string text;
    for (const InterruptedTest& test : interruption.running) {
        text += JsonLine()
                    .text(results::type, results::test)
                    .text(results::name, test.test->name)
                    .text(results::event, results::interrupted)
                    .seconds(results::exec_time, test.seconds)
                    .text(results::output, test.output)
                    .line();
    }
    JsonLine line;
    line.text(results::type, results::suite)
        .text(results::event, results::interrupted)
        .text(results::signal, process::signal_name(interruption.signal));
    counts(line, totals_)
        .seconds(results::exec_time, interruption.seconds)
        .number(results::expected_failures, totals_.failed_as_expected)
        .number(results::unexpectedly_passing, totals_.passed_unexpectedly);
    if (!interruption.warnings.empty()) {
        line.raw(results::warnings, string_array(interruption.warnings));
    }
    out_.write(text + line.line());
}

}  // namespace runner
