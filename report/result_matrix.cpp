#include "report/result_matrix.h"

#include <unordered_map>

namespace report {

ResultMatrix result_matrix(const std::vector<const RunResults*>& runs) {
    ResultMatrix matrix{runs, {}};
    std::unordered_map<std::string, std::size_t> row_of;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const RunResults& run = *runs[r];
        for (std::size_t i = 0; i < run.tests.size(); ++i) {
            const TestInfo& test = run.tests[i];
            const auto [found, added] = row_of.try_emplace(test.name, matrix.rows.size());
            if (added) {
                matrix.rows.push_back(MatrixRow{test.name, test.description, test.file, test.line,
                                                std::vector<const TestRecord*>(runs.size())});
            }
            MatrixRow& row = matrix.rows[found->second];
            if (row.description.empty()) row.description = test.description;
            row.cells[r] = &run.records[i];
        }
    }
    return matrix;
}

ResultMatrix result_matrix(const std::vector<RunResults>& runs) {
    std::vector<const RunResults*> pointers;
    pointers.reserve(runs.size());
    for (const RunResults& run : runs) pointers.push_back(&run);
    return result_matrix(pointers);
}

}  // namespace report
