#include "runner/console_reporter.h"

#include <algorithm>
#include <csignal>
#include <cstdio>

#include "runner/test_list.h"

namespace runner {
namespace {

constexpr const char* green = "\x1b[32m";
constexpr const char* red = "\x1b[31m";
constexpr const char* yellow = "\x1b[33m";

std::string two_decimals(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", seconds);
    return text;
}

std::string totals_text(const RunTotals& totals) {
    return std::to_string(totals.passed) + " passed; " + std::to_string(totals.failed) +
           " failed; " + std::to_string(totals.ignored) + " ignored";
}

std::string signal_name(int signal) {
    switch (signal) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        default:
            return "signal " + std::to_string(signal);
    }
}

}  // namespace

std::string ConsoleReporter::painted(std::string_view word, const char* color_code) const {
    if (!color_) return std::string(word);
    return color_code + std::string(word) + "\x1b[0m";
}

void ConsoleReporter::run_started(std::size_t selected) {
    selected_ = selected;
    out_.write("\nrunning " + count_tests(selected) + '\n');
}

void ConsoleReporter::test_finished(const TestResult& result) {
    totals_.count(result.outcome);
    if (result.outcome == TestOutcome::failed) failed_.push_back(result);
    if (style_ == ReportStyle::quiet) {
        switch (result.outcome) {
            case TestOutcome::passed:
                out_.write(painted(".", green));
                break;
            case TestOutcome::failed:
                out_.write(painted("F", red));
                break;
            case TestOutcome::ignored:
                out_.write(painted("i", yellow));
                break;
        }
        quiet_line_open_ = true;
        return;
    }
    std::string line = "test ";
    line.append(result.test->name);
    line += " ... ";
    switch (result.outcome) {
        case TestOutcome::passed:
            line += painted("ok", green);
            break;
        case TestOutcome::failed:
            line += painted("FAILED", red);
            break;
        case TestOutcome::ignored:
            line += painted("ignored", yellow);
            if (result.test->ignore_reason) line += ", " + std::string(*result.test->ignore_reason);
            break;
    }
    out_.write(line + '\n');
}

void ConsoleReporter::test_slow(std::string_view name, std::chrono::seconds after) {
    end_quiet_line();
    out_.write("test " + std::string(name) + " has been running for over " +
               std::to_string(after.count()) + " seconds\n");
}

void ConsoleReporter::end_quiet_line() {
    if (!quiet_line_open_) return;
    out_.write("\n");
    quiet_line_open_ = false;
}

void ConsoleReporter::write_failures() {
    if (failed_.empty()) return;
    std::sort(failed_.begin(), failed_.end(),
              [](const TestResult& a, const TestResult& b) { return a.test->name < b.test->name; });
    std::string text;
    const bool any_output = std::any_of(failed_.begin(), failed_.end(),
                                        [](const TestResult& r) { return !r.output.empty(); });
    if (any_output) {
        text += "\nfailures:\n";
        for (const TestResult& result : failed_) {
            if (result.output.empty()) continue;
            text += "\n---- " + std::string(result.test->name) + " stdout ----\n" + result.output;
        }
    }
    text += "\nfailures:\n";
    for (const TestResult& result : failed_) text += "    " + std::string(result.test->name) + '\n';
    out_.write(text);
}

void ConsoleReporter::run_finished(const RunSummary& summary) {
    end_quiet_line();
    write_failures();
    const bool ok = summary.totals.failed == 0;
    out_.write("\ntest result: " + (ok ? painted("ok", green) : painted("FAILED", red)) + ". " +
               totals_text(summary.totals) + "; 0 measured; " +
               std::to_string(summary.filtered_out) + " filtered out; finished in " +
               two_decimals(summary.seconds) + "s\n\n");
}

void ConsoleReporter::run_interrupted(int signal, double seconds) {
    end_quiet_line();
    write_failures();
    const std::size_t finished = totals_.passed + totals_.failed + totals_.ignored;
    out_.write("\ntest run interrupted by " + signal_name(signal) + " after " +
               two_decimals(seconds) + "s: " + totals_text(totals_) + "; " +
               std::to_string(selected_ - std::min(selected_, finished)) + " not finished\n");
}

}  // namespace runner
