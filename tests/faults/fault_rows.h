#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace faults {

/// A failure a row expects: the test and its whole failure message.
struct ExpectedFailure {
    std::string test;
    std::string message;
};

/// One fault of the faulty tool, the tests to run against it (whole names), and the failures
/// it must cause; every other selected test must pass.
struct FaultRow {
    std::string fault;
    std::vector<std::string> tests;
    std::vector<ExpectedFailure> failures;
};

/// The fault table: one row for every fault of the faulty tool.
const std::vector<FaultRow>& fault_rows();

/// The row of `fault`, or nullptr.
const FaultRow* fault_row(std::string_view fault);

}  // namespace faults
