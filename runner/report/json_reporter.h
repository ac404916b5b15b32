#pragma once

#include "runner/report/reporter.h"
#include "runner/report/text_sink.h"

namespace runner {

/// The report as a stream of JSON objects, one per line and event, with the field names of
/// the common test-event stream: a "suite started" event, "test started" and a result per
/// test, and a "suite ok/failed" event. Writes nothing else. With `show_output`, passing tests
/// carry their output too.
class JsonReporter : public Reporter {
  public:
    explicit JsonReporter(TextSink& out, bool show_output = false)
        : out_(out), show_output_(show_output) {}

    void run_started(const RunStart& start) override;
    void test_started(const TestCase& test) override;
    void test_finished(const TestResult& result) override;
    void test_slow(std::string_view name, std::string_view seconds) override;
    void run_finished(const RunSummary& summary) override;
    void run_interrupted(const RunInterruption& interruption) override;

  private:
    TextSink& out_;
    bool show_output_;
    RunTotals totals_;
};

}  // namespace runner
