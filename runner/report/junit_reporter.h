#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runner/report/file_sink.h"
#include "runner/report/reporter.h"

namespace runner {

/// Writes the run as JUnit XML (testsuites, one testsuite with the run's properties, a
/// testcase per selected test: the tests that never started are skipped, saying why; those an
/// interrupt cut short are errors with their output so far; warnings are system-err) to each
/// of `paths` when the run ends, also when it is interrupted. The files are opened when it is made,
/// so that an unwritable path is known before any test runs. Always well-formed, whatever bytes the
/// tests produced, and valid against the common JUnit schema, apart from the <flakyFailure>
/// elements of tests that passed on a retry. A test run in several rounds appears once, with its
/// worst round.
class JunitReporter : public Reporter {
  public:
    /// With `show_output`, passing tests carry their output in system-out too.
    JunitReporter(const std::vector<std::string>& paths, std::string suite_name,
                  bool show_output = false);

    void run_started(const RunStart& start) override;
    void test_started(const TestCase&) override {}
    void test_finished(const TestResult& result) override;
    void test_slow(std::string_view, std::string_view) override {}
    void run_finished(const RunSummary& summary) override;
    void run_interrupted(const RunInterruption& interruption) override;

    /// The first error met while opening or writing a report file, or empty.
    const std::string& error() const { return files_.error(); }

    /// How the run ended, as far as the document tells it.
    struct Ending {
        /// Why the selected tests without a result did not run.
        std::string not_run_reason;
        /// The tests the run was interrupted in, as far as they got.
        std::vector<InterruptedTest> running;
        std::vector<std::string> warnings;
    };

    /// The document for the results so far.
    std::string document(double seconds, const Ending& ending) const;

  private:
    void write_files(double seconds, const Ending& ending);

    FileSink files_;
    std::string suite_name_;
    bool show_output_;
    std::vector<ReportProperty> properties_;
    std::vector<const TestCase*> selected_;
    std::map<std::string_view, TestResult> results_;  ///< by name, so in registry order
};

}  // namespace runner
