#pragma once

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "process/subprocess.h"
#include "tests/support/temp_folder.h"

namespace report_tests {

using Json = nlohmann::ordered_json;

/// How a program run ended and what it wrote.
struct Ran {
    int exit_code = -1;
    std::string out;
    std::string err;
};

/// A fresh private folder for one test's files, removed with them.
class Folder {
  public:
    /// The path of `name` in the folder.
    std::string file(const std::string& name) const { return (folder_.path() / name).string(); }
    std::string read(const std::string& name) const;
    void write(const std::string& name, const std::string& bytes) const;
    bool holds(const std::string& name) const { return std::filesystem::exists(file(name)); }

  private:
    support::TempFolder folder_{"report-test-"};
};

/// Runs `program` with `args`, in `folder`, with VORL_EXE removed from its environment and
/// then the changes `env` made.
Ran run_in(const Folder& folder, const std::string& program, const std::vector<std::string>& args,
           const process::EnvChanges& env = {});

/// Runs vorl-suite-report with `args`, in `folder`.
Ran report(const Folder& folder, const std::vector<std::string>& args);

/// Runs the suite built in this tree with `args`, in `folder`, against the reference vorl
/// unless the arguments name another (VORL_EXE is removed).
Ran suite(const Folder& folder, const std::vector<std::string>& args);

/// A test of a made-up run: its name, and its result event's members beyond "type" and "name"
/// ("event" first); no result makes a test the run selected but never ran.
struct MadeTest {
    std::string name;
    Json result;
    std::string description = "What the test checks.";
};

/// A made-up run, for what a real run of the reference tool cannot show (failures, changes
/// between runs, hostile text): its label, start time and tests.
struct MadeRun {
    std::string label;
    std::string started_at;
    std::vector<MadeTest> tests;
    std::string ending = "ok";
};

/// The results file of `run`, as the suite writes it: the run's start (platform linux-x86_64,
/// tool /usr/bin/vorl, suite 0.2.0 revision abc1234, unsharded), a started event and the result
/// of each test, the end with its counts.
std::string made_results(const MadeRun& run);

/// A result event's members: passed, failed with `message` and `output`.
Json passed(const std::string& output = "$ vorl list\n");
Json failed(const std::string& message, const std::string& output = "$ vorl list\n");

/// The events of a results file, one per line.
std::vector<Json> events_of(const std::string& text);

/// Each test's result among `events`: "NAME EVENT", sorted.
std::vector<std::string> verdicts_of(const std::vector<Json>& events);

/// The results file `results` with its start changed by `change`.
std::string with_start(const std::string& results, const std::function<void(Json&)>& change);

/// `text` with every `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to);

/// Events as a results file: one object a line.
std::string text_of(const std::vector<Json>& events);

}  // namespace report_tests
