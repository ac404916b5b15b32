#pragma once

#include <string_view>

#include "runner/report/reporter.h"
#include "runner/report/text_sink.h"

namespace runner {

/// The version of the results file's format (docs/results-format.md): MAJOR.MINOR. A reader
/// takes every file of its own major version; a new minor version only adds members.
inline constexpr std::string_view RESULTS_FORMAT = "1.0";

/// Which JSON stream a reporter writes: the console's (--format json on standard output), or a
/// results file (--json PATH), which also names the run in its start (the format, label,
/// platform, start time, shard, what the shard was cut from, filters and the selected tests
/// with their descriptions) and keeps every test's output.
enum class JsonStream { console, results_file };

/// The report as a stream of JSON objects, one per line and event, with the field names of
/// the common test-event stream: a "suite started" event, "test started" and a result per
/// test, and a "suite ok/failed" event. Writes nothing else. With `show_output`, passing tests
/// carry their output too.
class JsonReporter : public Reporter {
  public:
    explicit JsonReporter(TextSink& out, bool show_output = false,
                          JsonStream stream = JsonStream::console)
        : out_(out),
          show_output_(show_output || stream == JsonStream::results_file),
          stream_(stream) {}

    void run_started(const RunStart& start) override;
    void test_started(const TestCase& test) override;
    void test_finished(const TestResult& result) override;
    void test_slow(std::string_view name, std::string_view seconds) override;
    void run_finished(const RunSummary& summary) override;
    void run_interrupted(const RunInterruption& interruption) override;

  private:
    TextSink& out_;
    bool show_output_;
    JsonStream stream_;
    RunTotals totals_;
};

}  // namespace runner
