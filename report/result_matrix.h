#pragma once

#include <string>
#include <vector>

#include "report/run_results.h"

namespace report {

/// One test across the runs of a matrix.
struct MatrixRow {
    std::string name;
    std::string description;  ///< the first run's that has one
    std::string file;         ///< where the test is defined, as the first run that holds it says
    unsigned line = 0;
    /// Per run, in the matrix's order: the test's record, or null when the run does not hold it.
    std::vector<const TestRecord*> cells;
};

/// Runs by tests: what compare, the page and summary all read. Every test any run holds stands
/// in it once, in the order the runs list them: the first run's order, then what each later run
/// adds, in its order.
struct ResultMatrix {
    std::vector<const RunResults*> runs;
    std::vector<MatrixRow> rows;
};

/// The matrix of `runs`, which outlive it.
ResultMatrix result_matrix(const std::vector<const RunResults*>& runs);

/// The matrix of every run of `runs`, in their order.
ResultMatrix result_matrix(const std::vector<RunResults>& runs);

}  // namespace report
