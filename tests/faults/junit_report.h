#pragma once

#include <map>
#include <optional>
#include <string>

namespace faults {

/// The verdict on one test as a suite's JUnit report gives it.
struct TestVerdict {
    bool failed = false;
    bool error = false;  ///< failed with an error, no verdict on the tool
    bool skipped = false;
    std::string message;       ///< a failure's message, as the test raised it
    std::string failure_text;  ///< a failure's whole text, as the console report shows it
};

/// What one run of the suite reported.
struct JunitReport {
    std::map<std::string, TestVerdict> tests;  ///< by test name
    int failures = 0;  ///< the count the report states, not a count of `tests`
    int errors = 0;    ///< the same, for failures that are errors
};

/// Reads the JUnit report at `path`; nullopt with `error` set when it cannot be read or
/// parsed.
std::optional<JunitReport> read_junit_report(const std::string& path, std::string& error);

}  // namespace faults
