#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace support {

/// How a test ended, in the words the console, JSON and JUnit reports share.
enum class Verdict {
    passed,
    flaky,   ///< passed on a retry
    failed,  ///< a verdict against what the test judges
    error,   ///< failed without judging it (e.g. the tool never started)
    ignored,
    expected_failure,  ///< failed, and listed as known to fail
    unexpected_pass,   ///< passed, but listed as known to fail
    interrupted,       ///< still running when the run was interrupted
    not_run,           ///< selected, but never started
};

/// The verdict's name, for messages.
const char* name_of(Verdict verdict);

/// What one report says of one test.
struct TestSeen {
    Verdict verdict = Verdict::not_run;
    std::string output;                     ///< its captured output, as far as the report shows it
    std::string message;                    ///< its failure message, where the report gives it
    std::vector<std::string> failed_tries;  ///< the output of each failed try of a flaky pass
    std::vector<std::string> warnings;
};

/// What one report says of a run.
struct RunSeen {
    std::map<std::string, TestSeen> tests;  ///< every selected test, by name
    bool passed = false;                    ///< the run's verdict ("test result: ok")
    bool interrupted = false;
    std::vector<std::string> warnings;  ///< the run's own, not its tests'
    /// The summary's counts, by the console's words ("passed", "failed as expected", ...);
    /// none in a JUnit report, which counts in other terms.
    std::map<std::string, long> counts;
};

/// Reads the console report (a "pretty" one, with or without --show-output); `selected` are
/// the names of the selected tests, each of which is in the result.
RunSeen read_console(const std::string& out, const std::vector<std::string>& selected);

/// Reads a --format json report.
RunSeen read_json(const std::string& out, const std::vector<std::string>& selected);

/// Reads a JUnit report; a document that does not parse gives an empty RunSeen with
/// `warnings` saying so.
RunSeen read_junit(const std::string& xml);

/// What may differ between two runs of the same row and is no disagreement (the names of
/// temporary folders, times); applied to every text before it is compared.
using Masking = std::function<std::string(const std::string&)>;

/// The differences between what the three reports say, one line each; empty when they agree:
/// every test's verdict, message, output, failed tries and warnings, and the run's verdict,
/// counts and warnings. The console's output of a test counts only where it shows one.
std::vector<std::string> disagreements(const RunSeen& console, const RunSeen& json,
                                       const RunSeen& junit, const Masking& mask = {});

}  // namespace support
