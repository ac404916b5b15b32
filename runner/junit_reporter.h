#pragma once

#include <string>
#include <vector>

#include "runner/reporter.h"

namespace runner {

/// Writes the run as JUnit XML (testsuites, one testsuite, a testcase per selected test) to
/// each of `paths` when the run ends, also when it is interrupted (then with the tests that
/// finished). Always well-formed, whatever bytes the tests produced.
class JunitReporter : public Reporter {
  public:
    JunitReporter(std::vector<std::string> paths, std::string suite_name)
        : paths_(std::move(paths)), suite_name_(std::move(suite_name)) {}

    void run_started(std::size_t) override {}
    void test_finished(const TestResult& result) override { results_.push_back(result); }
    void test_slow(std::string_view, std::chrono::seconds) override {}
    void run_finished(const RunSummary& summary) override;
    void run_interrupted(int signal, double seconds) override;

    /// The first error met while writing a report file, or empty.
    const std::string& error() const { return error_; }

    /// The document for the results so far.
    std::string document(double seconds);

  private:
    void write_files(double seconds);

    std::vector<std::string> paths_;
    std::string suite_name_;
    std::vector<TestResult> results_;
    std::string error_;
};

}  // namespace runner
