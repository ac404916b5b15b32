#pragma once

#include <mutex>
#include <vector>

#include "runner/report/reporter.h"

namespace runner {

/// Passes every event to each of its reporters in turn, under one lock, so that the signal
/// thread and the scheduler never interleave their output. After run_finished or
/// run_interrupted it drops every further event: a run ends once.
class ReporterGroup : public Reporter {
  public:
    explicit ReporterGroup(std::vector<Reporter*> reporters) : reporters_(std::move(reporters)) {}

    void run_started(const RunStart& start) override;
    void test_started(const TestCase& test) override;
    void test_finished(const TestResult& result) override;
    void test_slow(std::string_view name, std::string_view seconds) override;
    void run_finished(const RunSummary& summary) override;
    void run_interrupted(const RunInterruption& interruption) override;

  private:
    std::mutex lock_;
    bool ended_ = false;
    std::vector<Reporter*> reporters_;
};

}  // namespace runner
