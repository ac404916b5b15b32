#include "runner/report/console_reporter.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <tuple>
#include <utility>

#include "process/signal_name.h"
#include "runner/report/test_list.h"

namespace runner {
namespace {

constexpr const char* green = "\x1b[32m";
constexpr const char* red = "\x1b[31m";
constexpr const char* yellow = "\x1b[33m";

std::string decimals(double seconds, int places) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", places, seconds);
    return text;
}

std::string totals_text(const RunTotals& totals) {
    return std::to_string(totals.passed) + " passed; " + std::to_string(totals.failed) +
           " failed; " + std::to_string(totals.ignored) + " ignored";
}

/// The counts the standard summary has no place for, each only when it is not zero.
std::string extra_counts(const RunSummary& summary) {
    std::string text;
    auto add = [&](std::size_t count, const char* what) {
        if (count != 0) text += "; " + std::to_string(count) + ' ' + what;
    };
    add(summary.totals.flaky, "flaky");
    add(summary.totals.failed_as_expected, "failed as expected");
    add(summary.totals.passed_unexpectedly, "unexpectedly passing");
    add(summary.not_run, "did not run");
    return text;
}

char terse_mark(TestOutcome outcome) {
    switch (outcome) {
        case TestOutcome::passed:
            return '.';
        case TestOutcome::failed:
            return 'F';
        case TestOutcome::ignored:
            return 'i';
        case TestOutcome::failed_as_expected:
            return 'x';
        case TestOutcome::passed_unexpectedly:
            return 'U';
    }
    return '?';
}

const char* outcome_color(TestOutcome outcome) {
    switch (outcome) {
        case TestOutcome::passed:
            return green;
        case TestOutcome::failed:
        case TestOutcome::passed_unexpectedly:
            return red;
        case TestOutcome::ignored:
        case TestOutcome::failed_as_expected:
            return yellow;
    }
    return red;
}

/// Sorts `results` by test name, the rounds of a repeated test in the order they ran. A sort by
/// (name, position) rather than std::stable_sort, whose temporary buffer libstdc++ 12 takes with
/// a call that C++20 deprecates and clang reports.
void sort_by_name(std::vector<TestResult>& results) {
    std::vector<std::size_t> order(results.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::tie(results[a].test->name, a) < std::tie(results[b].test->name, b);
    });
    std::vector<TestResult> sorted;
    sorted.reserve(results.size());
    for (const std::size_t i : order) sorted.push_back(std::move(results[i]));
    results = std::move(sorted);
}

}  // namespace

std::string ConsoleReporter::painted(std::string_view word, const char* color_code) const {
    if (!settings_.color) return std::string(word);
    return color_code + std::string(word) + "\x1b[0m";
}

std::string ConsoleReporter::result_word(const TestResult& result) const {
    switch (result.outcome) {
        case TestOutcome::passed:
            if (!result.flaky()) return "ok";
            return "ok (flaky: passed on try " + std::to_string(result.try_number) + " of " +
                   std::to_string(result.tries_allowed) + ')';
        case TestOutcome::failed:
            return "FAILED";
        case TestOutcome::ignored:
            return "ignored";
        case TestOutcome::failed_as_expected:
            return "FAILED (expected)";
        case TestOutcome::passed_unexpectedly:
            return "ok (unexpectedly passing)";
    }
    return "FAILED";
}

void ConsoleReporter::run_started(const RunStart& start) {
    selected_ = start.selected;
    std::string text;
    if (start.shuffle_seed) text += "shuffle seed: " + std::to_string(*start.shuffle_seed) + '\n';
    out_.write(text + "\nrunning " + count_tests(start.selected) + '\n');
}

void ConsoleReporter::test_finished(const TestResult& result) {
    totals_.count(result.outcome, result.flaky());
    if (fails_run(result.outcome)) failed_.push_back(result);
    if (settings_.show_output && result.outcome == TestOutcome::passed) {
        succeeded_.push_back(result);
    }
    if (settings_.terse) {
        out_.write(
            painted(std::string(1, terse_mark(result.outcome)), outcome_color(result.outcome)));
        terse_line_open_ = true;
        return;
    }
    std::string line = "test ";
    line.append(result.test->name);
    line += " ... " + painted(result_word(result), outcome_color(result.outcome));
    if (result.outcome == TestOutcome::ignored) {
        if (result.test->ignore_reason) line += ", " + std::string(*result.test->ignore_reason);
    } else if (settings_.report_time) {
        line += " <" + decimals(result.seconds, 3) + "s>";
    }
    out_.write(line + '\n');
}

void ConsoleReporter::test_slow(std::string_view name, std::string_view seconds) {
    end_terse_line();
    out_.write("test " + std::string(name) + " has been running for over " + std::string(seconds) +
               " seconds\n");
}

void ConsoleReporter::end_terse_line() {
    if (!terse_line_open_) return;
    out_.write("\n");
    terse_line_open_ = false;
}

void ConsoleReporter::write_section(const char* title, std::vector<TestResult>& results) {
    if (results.empty()) return;
    sort_by_name(results);
    std::string text;
    const bool any_output = std::any_of(results.begin(), results.end(),
                                        [](const TestResult& r) { return !r.output.empty(); });
    if (any_output) {
        text += "\n" + std::string(title) + ":\n";
        for (const TestResult& result : results) {
            if (result.output.empty()) continue;
            text += "\n---- " + std::string(result.test->name) + " stdout ----\n" + result.output;
        }
    }
    text += "\n" + std::string(title) + ":\n";
    std::string_view previous;
    for (const TestResult& result : results) {
        if (result.test->name == previous) continue;
        previous = result.test->name;
        text += "    " + std::string(result.test->name) + '\n';
    }
    out_.write(text);
}

void ConsoleReporter::run_finished(const RunSummary& summary) {
    end_terse_line();
    write_section("successes", succeeded_);
    write_section("failures", failed_);
    const bool ok = summary.totals.ok();
    out_.write("\ntest result: " + (ok ? painted("ok", green) : painted("FAILED", red)) + ". " +
               totals_text(summary.totals) + "; 0 measured; " +
               std::to_string(summary.filtered_out) + " filtered out" + extra_counts(summary) +
               "; finished in " + decimals(summary.seconds, 2) + "s\n\n");
}

void ConsoleReporter::run_interrupted(int signal, double seconds) {
    end_terse_line();
    write_section("failures", failed_);
    const std::size_t finished = totals_.finished();
    out_.write("\ntest run interrupted by " + process::signal_name(signal) + " after " +
               decimals(seconds, 2) + "s: " + totals_text(totals_) + "; " +
               std::to_string(selected_ - std::min(selected_, finished)) + " not finished\n");
}

}  // namespace runner
