#pragma once

#include <map>
#include <optional>
#include <string>

namespace faults {

/// What one run of the suite reported, read back from its console report.
struct SuiteReport {
    std::map<std::string, std::string> outcomes;  ///< test name -> "ok" or "FAILED"
    std::map<std::string, std::string> messages;  ///< failed test -> its failure message
    std::string summary;                          ///< the "test result: ..." line
};

/// Reads the report; a failure block must have the form "thread 'NAME' failed at
/// suite/native_vorl.cpp:LINE:COLUMN:\nMESSAGE\n", anything else is kept whole as the message.
SuiteReport parse_suite_report(const std::string& report);

}  // namespace faults
