#pragma once

#include <cstddef>
#include <vector>

#include "runner/report/reporter.h"
#include "runner/report/text_sink.h"

namespace runner {

/// How the console report looks.
struct ConsoleSettings {
    bool terse = false;        ///< a character per test instead of a line
    bool color = false;        ///< paint the outcome words
    bool report_time = false;  ///< end each result line with the test's time
    bool show_output = false;  ///< show the output of passing tests under "successes:"
};

/// The report on standard output: "running N tests", a line (or with the terse style a
/// character) per finished test, the successes (with --show-output: passing tests, the failed
/// tries of flaky ones, and expected failures) and failures with their output, the warnings,
/// and the summary line.
class ConsoleReporter : public Reporter {
  public:
    ConsoleReporter(TextSink& out, ConsoleSettings settings) : out_(out), settings_(settings) {}

    void run_started(const RunStart& start) override;
    void test_started(const TestCase&) override {}
    void test_finished(const TestResult& result) override;
    void test_slow(std::string_view name, std::string_view seconds) override;
    void run_finished(const RunSummary& summary) override;
    void run_interrupted(const RunInterruption& interruption) override;

    /// One block of a test's output: its header line ("---- NAME stdout ----" or a variant)
    /// and the text under it.
    struct Block {
        std::string header;
        std::string text;
    };

  private:
    std::string painted(std::string_view word, const char* color_code) const;
    std::string result_word(const TestResult& result) const;
    void end_terse_line();
    void write_section(const char* title, std::vector<TestResult>& results);
    void write_warnings(const std::vector<std::string>& run_warnings);

    TextSink& out_;
    ConsoleSettings settings_;
    std::size_t selected_ = 0;
    RunTotals totals_;
    bool terse_line_open_ = false;
    std::vector<TestResult> failed_;
    std::vector<TestResult> succeeded_;
    std::vector<TestResult> expected_;
    std::vector<std::string> warnings_;  ///< of the tests, each as "NAME: TEXT"
};

}  // namespace runner
