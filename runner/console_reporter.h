#pragma once

#include <cstddef>
#include <vector>

#include "runner/reporter.h"
#include "runner/run_options.h"
#include "runner/text_sink.h"

namespace runner {

/// The report on standard output: "running N tests", a line (or with the quiet style a
/// character) per finished test, the failures with their output, and the summary line.
class ConsoleReporter : public Reporter {
  public:
    ConsoleReporter(TextSink& out, ReportStyle style, bool color)
        : out_(out), style_(style), color_(color) {}

    void run_started(std::size_t selected) override;
    void test_finished(const TestResult& result) override;
    void test_slow(std::string_view name, std::chrono::seconds after) override;
    void run_finished(const RunSummary& summary) override;
    void run_interrupted(int signal, double seconds) override;

  private:
    std::string painted(std::string_view word, const char* color_code) const;
    void end_quiet_line();
    void write_failures();

    TextSink& out_;
    ReportStyle style_;
    bool color_;
    std::size_t selected_ = 0;
    RunTotals totals_;
    bool quiet_line_open_ = false;
    std::vector<TestResult> failed_;
};

}  // namespace runner
