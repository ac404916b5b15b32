#include "runner/reporter_group.h"

#include <utility>

namespace runner {

void ReporterGroup::run_started(std::size_t selected) {
    const std::lock_guard guard(lock_);
    if (ended_) return;
    for (Reporter* reporter : reporters_) reporter->run_started(selected);
}

void ReporterGroup::test_finished(const TestResult& result) {
    const std::lock_guard guard(lock_);
    if (ended_) return;
    for (Reporter* reporter : reporters_) reporter->test_finished(result);
}

void ReporterGroup::test_slow(std::string_view name, std::chrono::seconds after) {
    const std::lock_guard guard(lock_);
    if (ended_) return;
    for (Reporter* reporter : reporters_) reporter->test_slow(name, after);
}

void ReporterGroup::run_finished(const RunSummary& summary) {
    const std::lock_guard guard(lock_);
    if (std::exchange(ended_, true)) return;
    for (Reporter* reporter : reporters_) reporter->run_finished(summary);
}

void ReporterGroup::run_interrupted(int signal, double seconds) {
    const std::lock_guard guard(lock_);
    if (std::exchange(ended_, true)) return;
    for (Reporter* reporter : reporters_) reporter->run_interrupted(signal, seconds);
}

}  // namespace runner
