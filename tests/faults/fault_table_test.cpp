// The suite run against tools that break one rule each: the test meant to catch a fault fails
// with its exact message, every other selected test passes, and nothing is left behind.

#include "tests/faults/fault_table.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "suite/fixture/checks.h"
#include "tests/faults/fault_rows.h"
#include "tests/faults/suite_run.h"

namespace {

/// Runs the suite against the faulty tool with `fault` and the tests selected.
faults::SuiteOutcome run_with_fault(const std::string& tool, const std::string& fault,
                                    const std::vector<std::string>& tests) {
    const support::RunFolder folder;
    return faults::run_suite({tool, tests, {{"VORL_FAULT", fault}}}, folder);
}

// Names the row in gtest's messages instead of dumping its bytes.
[[maybe_unused]] void PrintTo(const faults::FaultRow& row, std::ostream* out) {
    *out << row.fault;
}

class FaultTable : public testing::TestWithParam<faults::FaultRow> {};

TEST_P(FaultTable, IntendedTestsFailWithTheirMessagesAndOthersPass) {
    const faults::FaultRow& row = GetParam();
    const faults::SuiteOutcome out = run_with_fault(FAULTY_VORL, row.fault, row.tests);
    std::map<std::string, std::string> expected;
    for (const faults::ExpectedFailure& failure : row.failures)
        expected[failure.test] = failure.message;
    for (const std::string& test : row.tests) {
        SCOPED_TRACE(test);
        const faults::TestVerdict& verdict = out.report.tests.at(test);
        if (expected.contains(test)) {
            EXPECT_TRUE(verdict.failed);
            EXPECT_FALSE(verdict.error) << "a fault of the tool is a verdict, not an error";
            EXPECT_EQ(verdict.message, expected[test]);
        } else {
            EXPECT_FALSE(verdict.failed) << verdict.message;
        }
    }
    EXPECT_EQ(out.report.tests.size(), row.tests.size()) << out.console;
    EXPECT_EQ(out.exit_code, row.failures.empty() ? 0 : 101) << out.console;
    faults::expect_console_agrees(out);
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTable, testing::ValuesIn(faults::fault_rows()),
                         [](const testing::TestParamInfo<faults::FaultRow>& row) {
                             return row.param.fault;
                         });

// Every fault of the tool is a row of the table, and every row a fault of the tool: a fault
// added without its expectation cannot pass unnoticed.
TEST(FaultTableCoverage, EveryFaultHasExactlyOneRow) {
    std::multiset<std::string> rows;
    for (const faults::FaultRow& row : faults::fault_rows()) rows.insert(row.fault);
    std::set<std::string> tool_faults;
    for (const faults::Fault& fault : faults::all_faults()) {
        tool_faults.insert(std::string(fault.name));
        EXPECT_EQ(rows.count(std::string(fault.name)), 1u) << fault.name;
    }
    for (const std::string& row : rows) EXPECT_EQ(tool_faults.count(row), 1u) << row;
}

// Against a tool that does not exist every test fails with its own run-failure message, as an
// error (no verdict on the tool), and the suite itself completes its report.
TEST(MissingTool, EveryTestFailsWithItsRunFailure) {
    const faults::SuiteOutcome out = run_with_fault(MISSING_TOOL, "", {});
    EXPECT_EQ(out.exit_code, 101);
    EXPECT_EQ(out.report.tests.size(), 22u) << out.console;
    EXPECT_EQ(out.report.errors, 22) << out.console;
    for (const auto& [name, verdict] : out.report.tests) EXPECT_TRUE(verdict.error) << name;
    const std::string missing =
        ": cannot start " MISSING_TOOL ": No such file or directory (os error 2)";
    EXPECT_EQ(out.report.tests.at("native_list_empty").message,
              "failed to run vorl list" + missing);
    EXPECT_EQ(out.report.tests.at("native_reply").message,
              std::string(fixture::kRequireOkSentence) + missing);
    EXPECT_EQ(out.report.tests.at("native_poll_and_deliver").message,
              "failed to spawn poll" + missing);
    EXPECT_NE(out.console.find("test result: FAILED. 0 passed; 22 failed; 0 ignored; 0 measured; "
                               "0 filtered out; finished in "),
              std::string::npos)
        << out.console;
    faults::expect_console_agrees(out);
}

}  // namespace
