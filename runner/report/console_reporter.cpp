/*
 * Prints progress as results arrive and keeps what the closing sections need. test_finished counts
 * each result, files a copy under failures, successes or expected failures, and writes a line or a
 * single character at once. When the run ends, the kept results are sorted by name and printed as
 * sections, followed by the warnings and a summary line. In the terse style the cursor stays in
 * mid-line between results, so anything else that prints must call end_terse_line first.
 */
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

// The precision comes in through the asterisk: 1.5 with 2 places gives "1.50".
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
    // Each part brings its own leading separator, so the result can follow "filtered out"
    // directly: 2 flaky and 1 not run give "; 2 flaky; 1 did not run".
    auto add = [&](std::size_t count, const char* what) {
        if (count != 0) text += "; " + std::to_string(count) + ' ' + what;
    };
    // Flaky tests are already among the passed ones, so this number is no addition to the total.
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
    // A value outside the enumeration looks like a failure, in line with fails_run and with
    // result_word's fallback.
    return red;
}

}  // namespace

// The closing code resets the terminal's colour, so the text after the word is not painted.
std::string ConsoleReporter::painted(std::string_view word, const char* color_code) const {
    if (!settings_.color) return std::string(word);
    return color_code + std::string(word) + "\x1b[0m";
}

std::string ConsoleReporter::result_word(const TestResult& result) const {
    switch (result.outcome) {
        case TestOutcome::passed:
            // A pass on the second of three allowed tries reads "ok (flaky: passed on try 2 of
            // 3)".
            if (!result.flaky()) return "ok";
            return "ok (flaky: passed on try " + std::to_string(result.try_number) + " of " +
                   std::to_string(result.tries_allowed) + ')';
        case TestOutcome::failed:
            // An error of the test itself is named in the line, to tell it from a failed check.
            if (result.failure && !result.failure->error.empty()) {
                return "FAILED (error: " + result.failure->error + ')';
            }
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
    // Kept for run_interrupted, which works out from it how many tests did not finish.
    selected_ = start.selected;
    std::string text;
    if (start.shuffle_seed) text += "shuffle seed: " + std::to_string(*start.shuffle_seed) + '\n';
    out_.write(text + "\nrunning " + count_tests(start.selected) + '\n');
}

void ConsoleReporter::test_finished(const TestResult& result) {
    // An own tally, because an interruption brings no finished totals along; run_finished prints
    // the summary's instead.
    totals_.count(result.outcome, result.flaky());
    // Failures are kept whatever the settings, since their section is always shown; the two lists
    // below fill up only with show_output, which saves memory on large outputs.
    if (fails_run(result.outcome)) failed_.push_back(result);
    if (settings_.show_output && result.outcome == TestOutcome::passed) {
        succeeded_.push_back(result);
    }
    if (settings_.show_output && result.outcome == TestOutcome::failed_as_expected) {
        expected_.push_back(result);
    }
    for (const std::string& warning : result.warnings) {
        // The name is put in front now, because the warnings are later printed in one list apart
        // from their tests.
        warnings_.push_back(std::string(result.test->name) + ": " + warning);
    }
    if (settings_.terse) {
        out_.write(
            painted(std::string(1, terse_mark(result.outcome)), outcome_color(result.outcome)));
        // No newline was written, so the next full line has to close this one first.
        terse_line_open_ = true;
        return;
    }
    std::string line = "test ";
    line.append(result.test->name);
    line += " ... " + painted(result_word(result), outcome_color(result.outcome));
    if (result.outcome == TestOutcome::ignored) {
        // An ignored test shows its reason in place of a time, as in "test a ... ignored, needs
        // network".
        if (result.test->ignore_reason) line += ", " + std::string(*result.test->ignore_reason);
    } else if (settings_.report_time) {
        line += " <" + decimals(result.seconds, 3) + "s>";
    }
    out_.write(line + '\n');
}

void ConsoleReporter::test_slow(std::string_view name, std::string_view seconds) {
    end_terse_line();
    // The duration arrives as text and is compared as text: "1" takes the singular, while "60" or
    // "0.5" takes the plural.
    out_.write("test " + std::string(name) + " has been running for over " + std::string(seconds) +
               (seconds == "1" ? " second\n" : " seconds\n"));
}

void ConsoleReporter::end_terse_line() {
    // Does nothing when no terse line is open, so callers need not know the style, and a second
    // call adds no blank line.
    if (!terse_line_open_) return;
    out_.write("\n");
    terse_line_open_ = false;
}

namespace {

/// Sorts `results` by test name, the rounds of a repeated test in the order they ran. A sort by
/// (name, position) rather than std::stable_sort, whose temporary buffer libstdc++ 12 takes with
/// a call that C++20 deprecates and clang reports.
void sort_by_name(std::vector<TestResult>& results) {
    // Positions are sorted, not the results. For the names b, a, b the order becomes 1, 0, 2: a
    // first, then both b in the order they ran.
    std::vector<std::size_t> order(results.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::tie(results[a].test->name, a) < std::tie(results[b].test->name, b);
    });
    // Moving starts after the sort is done, because the comparison still reads the names through
    // results.
    std::vector<TestResult> sorted;
    sorted.reserve(results.size());
    for (const std::size_t i : order) sorted.push_back(std::move(results[i]));
    results = std::move(sorted);
}

/// The blocks of output a test shows: the failed tries of a flaky pass first, then its own.
std::vector<ConsoleReporter::Block> blocks_of(std::string_view name, const TestResult& result) {
    std::vector<ConsoleReporter::Block> blocks;
    // The conditional yields a temporary vector in either case, which the loop keeps alive until
    // it ends. Tries of a test that did not pass in the end are not shown here.
    for (const FailedTry& failed :
         result.flaky() ? result.failed_tries : std::vector<FailedTry>{}) {
        blocks.push_back({"---- " + std::string(name) + " stdout (try " +
                              std::to_string(failed.try_number) + " of " +
                              std::to_string(result.tries_allowed) + ", failed) ----",
                          failed.output});
    }
    // A test without output gets no block but is still listed by name in its section.
    if (!result.output.empty()) {
        blocks.push_back({"---- " + std::string(name) + " stdout ----", result.output});
    }
    return blocks;
}

/// A section of blocks, then the section's title again over the names, one per line.
std::string section(std::string_view title, const std::vector<ConsoleReporter::Block>& blocks,
                    const std::vector<std::string_view>& names) {
    std::string text;
    // With no blocks the title appears once, over the names alone.
    if (!blocks.empty()) {
        text += "\n" + std::string(title) + ":\n";
        for (const ConsoleReporter::Block& block : blocks) {
            text += "\n" + block.header + "\n" + block.text;
        }
    }
    text += "\n" + std::string(title) + ":\n";
    std::string_view previous;
    for (std::string_view name : names) {
        // Drops neighbouring repeats, so a test that failed in three rounds is named once. This
        // relies on equal names standing side by side, as sort_by_name leaves them.
        if (name == previous) continue;
        previous = name;
        text += "    " + std::string(name) + '\n';
    }
    return text;
}

}  // namespace

void ConsoleReporter::write_section(const char* title, std::vector<TestResult>& results) {
    // An empty list prints nothing, not even the title.
    if (results.empty()) return;
    // Reorders the caller's list in place, which is harmless to the report because the lists are
    // read at the end of the run.
    sort_by_name(results);
    std::vector<Block> blocks;
    std::vector<std::string_view> names;
    for (const TestResult& result : results) {
        for (Block& block : blocks_of(result.test->name, result))
            blocks.push_back(std::move(block));
        names.push_back(result.test->name);
    }
    out_.write(section(title, blocks, names));
}

void ConsoleReporter::write_warnings(const std::vector<std::string>& run_warnings) {
    if (warnings_.empty() && run_warnings.empty()) return;
    std::string text = "\nwarnings:\n";
    // Warnings of tests come first, in the order the tests finished, then those of the run as a
    // whole.
    for (const std::string& warning : warnings_) text += "    " + warning + '\n';
    for (const std::string& warning : run_warnings) text += "    " + warning + '\n';
    out_.write(text);
}

void ConsoleReporter::run_finished(const RunSummary& summary) {
    // Must come first, or the first section would start on the line of terse marks.
    end_terse_line();
    write_section("successes", succeeded_);
    write_section("expected failures", expected_);
    // Failures come last of the three sections, close to the summary line.
    write_section("failures", failed_);
    write_warnings(summary.warnings);
    // The verdict is taken from summary.passed and not worked out from the counts, so the two need
    // not tell the same story.
    out_.write(
        "\ntest result: " + (summary.passed ? painted("ok", green) : painted("FAILED", red)) +
        ". " + totals_text(summary.totals) + "; 0 measured; " +
        std::to_string(summary.filtered_out) + " filtered out" + extra_counts(summary) +
        "; finished in " + decimals(summary.seconds, 2) + "s\n\n");
}

void ConsoleReporter::run_interrupted(const RunInterruption& interruption) {
    end_terse_line();
    // Tests cut off in mid-run get a section of their own, in the order given. They are not in
    // totals_, which counts results that reached test_finished.
    if (!interruption.running.empty()) {
        std::vector<Block> blocks;
        std::vector<std::string_view> names;
        for (const InterruptedTest& test : interruption.running) {
            if (!test.output.empty()) {
                blocks.push_back(
                    {"---- " + std::string(test.test->name) + " stdout ----", test.output});
            }
            names.push_back(test.test->name);
        }
        out_.write(section("interrupted", blocks, names));
    }
    // Successes and expected failures are left out of an interrupted report, even when they were
    // kept.
    write_section("failures", failed_);
    write_warnings(interruption.warnings);
    const std::size_t finished = totals_.finished();
    // The counts are unsigned, so min keeps the difference from wrapping: 10 selected and 7
    // finished give 3, while 12 results for 10 selected tests give 0.
    out_.write("\ntest run interrupted by " + process::signal_name(interruption.signal) +
               " after " + decimals(interruption.seconds, 2) + "s: " + totals_text(totals_) + "; " +
               std::to_string(selected_ - std::min(selected_, finished)) + " not finished\n");
}

}  // namespace runner
