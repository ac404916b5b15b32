#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "report/run_counts.h"
#include "report/run_ending.h"
#include "report/test_status.h"

namespace report {

/// A selected test as the run's start lists it.
struct TestInfo {
    std::string name;
    std::string file;
    unsigned line = 0;
    bool ignored = false;
    std::string description;
};

/// A try of a test that failed before a later try passed.
struct FailedTry {
    unsigned number = 1;
    double seconds = 0;
    std::string message;
    std::string location;
    std::string output;
};

/// How one selected test ended in a run, with what it printed.
struct TestRecord {
    TestStatus status = TestStatus::not_run;
    double seconds = 0;
    unsigned try_number = 1;     ///< the try that decided the outcome
    unsigned tries_allowed = 1;  ///< 1 plus the retries the test was given; 1 when unknown
    std::string message;         ///< the failure's message; empty when it did not fail
    std::string location;        ///< "FILE:LINE:COLUMN" of the failing check
    std::string error;           ///< why the failure was an error, not a verdict
    std::string reason;          ///< why an ignored test did not run
    std::string output;          ///< the captured output: the test's transcript
    std::vector<std::string> warnings;
    std::vector<FailedTry> failed_tries;
};

/// What `record` says of the tool; Verdict::none when there is no record (the run lacked the
/// test).
Verdict verdict_in(const TestRecord* record);

/// The filters a run's selection was cut with (its command line's names and --skip).
struct RunFilters {
    std::vector<std::string> include;
    std::vector<std::string> skip;
    bool exact = false;

    bool operator==(const RunFilters&) const = default;
    /// "include [a, b], skip [c], exact"; "none" when nothing was filtered.
    std::string text() const;
};

/// One results file: the run it names, and a record per test it selected.
struct RunResults {
    std::string path;  ///< the file, as the command line named it
    std::string format;
    std::string label;
    std::string platform;
    std::string tool;
    std::string suite_version;
    std::string suite_revision;  ///< empty when the suite knew none
    std::string started_at;
    unsigned shard_index = 1;
    unsigned shard_count = 1;
    std::vector<std::string> selection;  ///< what the shard was cut from
    RunFilters filters;
    std::vector<TestInfo> tests;      ///< the tests this file's run selected
    std::vector<TestRecord> records;  ///< one per entry of `tests`, in the same order
    RunEnding ending = RunEnding::ok;
    std::string signal;  ///< what interrupted the run, e.g. "SIGINT"
    double seconds = 0;
    std::vector<std::string> warnings;  ///< the run's own, from its end

    /// The index of the test named `name` in `tests`; tests.size() when there is none.
    std::size_t find(std::string_view name) const;
    /// The run's counts, as the suite's last line gives them.
    RunCounts counts() const;
    /// "0.2.0 (revision 4d6c003)", or the version alone.
    std::string suite() const;
};

}  // namespace report
