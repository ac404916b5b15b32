#include "report/run_results.h"

namespace report {

Verdict verdict_in(const TestRecord* record) {
    return record != nullptr ? verdict_of(record->status) : Verdict::none;
}

std::size_t RunResults::find(std::string_view name) const {
    for (std::size_t i = 0; i < tests.size(); ++i) {
        if (tests[i].name == name) return i;
    }
    return tests.size();
}

RunCounts RunResults::counts() const {
    RunCounts counts;
    for (const TestRecord& record : records) counts.add(record.status);
    return counts;
}

std::string RunResults::suite() const {
    return suite_revision.empty() ? suite_version
                                  : suite_version + " (revision " + suite_revision + ")";
}

}  // namespace report
