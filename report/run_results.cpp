/*
 * Answers questions about a run already read; counts and the joined texts are worked out anew at
 * each call, so they follow later changes to the fields.
 */
#include "report/run_results.h"

namespace report {

Verdict verdict_in(const TestRecord* record) {
    return record != nullptr ? verdict_of(record->status) : Verdict::none;
}

std::string RunFilters::text() const {
    const auto list = [](const std::vector<std::string>& names) {
        std::string text;
        for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
        return "[" + text + "]";
    };
    std::string text;
    if (!include.empty()) text = "include " + list(include);
    // The comma depends on what is already written: skip {c} alone gives "skip [c]", after include
    // {a} it gives "include [a], skip [c]".
    if (!skip.empty()) text += (text.empty() ? "skip " : ", skip ") + list(skip);
    if (exact) text += text.empty() ? "exact" : ", exact";
    return text.empty() ? "none" : text;
}

std::size_t RunResults::find(std::string_view name) const {
    // A linear scan; of duplicate names the first wins.
    for (std::size_t i = 0; i < tests.size(); ++i) {
        if (tests[i].name == name) return i;
    }
    // One past the last index, so callers must check it before indexing tests or records.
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
