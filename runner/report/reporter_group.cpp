#include "runner/report/reporter_group.h"

#include <utility>

namespace runner {

void ReporterGroup::run_started(const RunStart& start) {
    const std::lock_guard guard(lock_);
    if (ended_) return;
    for (Reporter* reporter : reporters_) reporter->run_started(start);
}

void ReporterGroup::test_started(const TestCase& test) {
    const std::lock_guard guard(lock_);
    if (ended_) return;
    for (Reporter* reporter : reporters_) reporter->test_started(test);
}

void ReporterGroup::test_finished(const TestResult& result) {
    const std::lock_guard guard(lock_);
    if (ended_) return;
    for (Reporter* reporter : reporters_) reporter->test_finished(result);
}

void ReporterGroup::test_slow(std::string_view name, std::string_view seconds) {
    const std::lock_guard guard(lock_);
    if (ended_) return;
    for (Reporter* reporter : reporters_) reporter->test_slow(name, seconds);
}

void ReporterGroup::run_finished(const RunSummary& summary) {
    const std::lock_guard guard(lock_);
    if (std::exchange(ended_, true)) return;
    for (Reporter* reporter : reporters_) reporter->run_finished(summary);
}

void ReporterGroup::run_interrupted(const RunInterruption& interruption) {
    const std::lock_guard guard(lock_);
    if (std::exchange(ended_, true)) return;
    for (Reporter* reporter : reporters_) reporter->run_interrupted(interruption);
}

}  // namespace runner
