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
/// character) per finished test, the successes and failures with their output, and the
/// summary line.
class ConsoleReporter : public Reporter {
  public:
    ConsoleReporter(TextSink& out, ConsoleSettings settings) : out_(out), settings_(settings) {}

    void run_started(const RunStart& start) override;
    void test_started(const TestCase&) override {}
    void test_finished(const TestResult& result) override;
    void test_slow(std::string_view name, std::string_view seconds) override;
    void run_finished(const RunSummary& summary) override;
    void run_interrupted(int signal, double seconds) override;

  private:
    std::string painted(std::string_view word, const char* color_code) const;
    std::string result_word(const TestResult& result) const;
    void end_terse_line();
    void write_section(const char* title, std::vector<TestResult>& results);

    TextSink& out_;
    ConsoleSettings settings_;
    std::size_t selected_ = 0;
    RunTotals totals_;
    bool terse_line_open_ = false;
    std::vector<TestResult> failed_;
    std::vector<TestResult> succeeded_;
};

}  // namespace runner
