#include "runner/report/json_reporter.h"

#include "process/signal_name.h"
#include "runner/report/json_text.h"

namespace runner {
namespace {

const char* event_name(TestOutcome outcome) {
    switch (outcome) {
        case TestOutcome::passed:
            return "ok";
        case TestOutcome::failed:
        case TestOutcome::passed_unexpectedly:
            return "failed";
        case TestOutcome::ignored:
        case TestOutcome::failed_as_expected:
            return "ignored";
    }
    return "failed";
}

JsonLine& counts(JsonLine& line, const RunTotals& totals) {
    return line.number("passed", totals.passed)
        .number("failed", totals.failed + totals.passed_unexpectedly)
        .number("ignored", totals.ignored + totals.failed_as_expected)
        .number("measured", 0);
}

}  // namespace

void JsonReporter::run_started(const RunStart& start) {
    JsonLine line;
    line.text("type", "suite").text("event", "started").number("test_count", start.selected);
    if (start.shuffle_seed) line.number("shuffle_seed", *start.shuffle_seed);
    for (const ReportProperty& property : start.properties) {
        line.text(property.name, property.value);
    }
    out_.write(line.line());
}

void JsonReporter::test_started(const TestCase& test) {
    out_.write(
        JsonLine().text("type", "test").text("event", "started").text("name", test.name).line());
}

void JsonReporter::test_finished(const TestResult& result) {
    totals_.count(result.outcome, result.flaky());
    JsonLine line;
    line.text("type", "test")
        .text("name", result.test->name)
        .text("event", event_name(result.outcome))
        .seconds("exec_time", result.seconds);
    switch (result.outcome) {
        case TestOutcome::passed:
            if (result.flaky()) {
                line.flag("flaky", true)
                    .number("try", result.try_number)
                    .number("tries_allowed", result.tries_allowed);
            }
            break;
        case TestOutcome::failed:
            line.text("stdout", result.output);
            if (result.tries_allowed > 1) line.number("tries", result.try_number);
            break;
        case TestOutcome::ignored:
            if (result.test->ignore_reason) line.text("reason", *result.test->ignore_reason);
            break;
        case TestOutcome::failed_as_expected:
            line.text("reason", "expected failure").text("stdout", result.output);
            break;
        case TestOutcome::passed_unexpectedly:
            line.text("reason", "unexpectedly passing").text("stdout", result.output);
            break;
    }
    out_.write(line.line());
}

void JsonReporter::test_slow(std::string_view name, std::string_view seconds) {
    out_.write(JsonLine()
                   .text("type", "test")
                   .text("event", "slow")
                   .text("name", name)
                   .text("after", seconds)
                   .line());
}

void JsonReporter::run_finished(const RunSummary& summary) {
    JsonLine line;
    line.text("type", "suite").text("event", summary.totals.ok() ? "ok" : "failed");
    counts(line, summary.totals)
        .number("filtered_out", summary.filtered_out)
        .seconds("exec_time", summary.seconds)
        .number("flaky", summary.totals.flaky)
        .number("expected_failures", summary.totals.failed_as_expected)
        .number("unexpectedly_passing", summary.totals.passed_unexpectedly)
        .number("not_run", summary.not_run);
    out_.write(line.line());
}

void JsonReporter::run_interrupted(int signal, double seconds) {
    JsonLine line;
    line.text("type", "suite")
        .text("event", "interrupted")
        .text("signal", process::signal_name(signal));
    counts(line, totals_).seconds("exec_time", seconds);
    out_.write(line.line());
}

}  // namespace runner
