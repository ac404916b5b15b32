/*
 * Recovers test outcomes, failure messages and the summary line from console text. A first pass
 * over the lines collects outcomes; a second goes back to the whole text for the block of each
 * failed test, so a message exists only for a name whose outcome line was recognised.
 */
#include "tests/faults/suite_report.h"

#include <regex>
#include <sstream>

namespace faults {
namespace {

const std::string kFailuresHeading = "\nfailures:\n";

// The failure block of `name`: from after its heading to the next heading or the list of names.
std::string failure_block(const std::string& report, const std::string& name) {
    const std::string heading = "\n---- " + name + " stdout ----\n";
    size_t start = report.find(heading);
    if (start == std::string::npos) return "";
    start += heading.size();
    size_t end = report.find("\n---- ", start);
    // The four spaces make the heading match only where an indented line follows it directly.
    const size_t names = report.find(kFailuresHeading + "    ", start);
    // The nearer end wins; if neither is found, the block runs to the end of the report.
    if (end == std::string::npos || (names != std::string::npos && names < end)) end = names;
    if (end == std::string::npos) return report.substr(start);
    return report.substr(start, end - start);
}

}  // namespace

SuiteReport parse_suite_report(const std::string& report) {
    SuiteReport parsed;
    static const std::regex outcome_line(R"(^test (\S+) \.\.\. (ok|FAILED)$)");
    std::istringstream lines(report);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch match;
        if (std::regex_match(line, match, outcome_line)) parsed.outcomes[match[1]] = match[2];
        if (line.rfind("test result: ", 0) == 0) parsed.summary = line;
    }
    for (const auto& [name, outcome] : parsed.outcomes) {
        if (outcome != "FAILED") continue;
        std::string block = failure_block(report, name);
        const std::regex header("^thread '" + name +
                                R"(' failed at suite/native_vorl\.cpp:\d+:\d+:\n)");
        std::smatch match;
        if (std::regex_search(block, match, header) && !block.empty() && block.back() == '\n') {
            // Drops the header and one final newline: "thread 'a' failed at
            // suite/native_vorl.cpp:3:5:\nboom\n" becomes "boom".
            block = block.substr(match.length(0), block.size() - match.length(0) - 1);
        }
        parsed.messages[name] = block;
    }
    return parsed;
}

}  // namespace faults
