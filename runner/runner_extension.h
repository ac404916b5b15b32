#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace runner {

/// An option that the program handing its registry to the runner adds to the runner's own.
/// It is parsed with them (also as --name=VALUE), listed in --help and gets the same errors.
/// A name the runner already uses stays the runner's.
struct CustomOption {
    std::string name;        ///< with its dashes, e.g. "--tool"
    std::string value_name;  ///< e.g. "PATH"; empty for a switch, which takes no value
    std::string help;        ///< one sentence for --help
    /// Takes the value (empty for a switch). Returns nullopt when it is usable, else what was
    /// expected, e.g. "expected an executable file"; the runner then reports
    /// "invalid value 'VALUE' for 'NAME': <that>" and runs nothing.
    std::function<std::optional<std::string>(const std::string& value)> apply;
};

/// A name and value that describe the whole run, e.g. the tool under test. The JUnit report
/// lists them as properties of its test suite, the JSON report as further members of its
/// "suite started" event.
struct ReportProperty {
    std::string name;
    std::string value;
};

/// An environment variable the program reads, as --help lists it.
struct HelpVariable {
    std::string name;     ///< e.g. "NAME", or several that go together: "NAME, OTHER_NAME"
    std::string meaning;  ///< one sentence
};

/// What the before-run hook decided.
struct Preflight {
    std::string note;                  ///< when not empty, written to standard error as a line
    std::optional<std::string> error;  ///< when set: "error: <error>", status 101, no test runs
};

/// What a program adds to the runner: options of its own, a version, lines of --help, a check
/// before the run, properties of the run, and hooks at its start and end. Every member may be
/// left empty. No hook runs for --help, --version or --list.
struct RunnerExtension {
    std::vector<CustomOption> options;
    /// The answer to --version (e.g. "my-tests 1.2.0"); without it there is no --version.
    std::string version;
    /// Listed in --help after the runner's own environment variables.
    std::vector<HelpVariable> variables;
    /// A paragraph at the end of --help, wrapped by the runner; none when empty.
    std::string help_note;
    /// Runs once after the command line was read and before the first test starts.
    std::function<Preflight()> before_run;
    /// Asked once after before_run, before the first test starts.
    std::function<std::vector<ReportProperty>()> properties;
    /// Asked once after before_run: what the run tests, as its default label names it before
    /// the platform ("NAME (PLATFORM)"); the program's name when empty.
    std::function<std::string()> label_subject;
    /// Runs once when the run starts, after properties: before the runner starts a thread of
    /// its own, so the hook may fork, and before the runner makes the process the reaper of its
    /// orphaned descendants, so a process the hook starts and lets go of is not one that the
    /// end of the run ends.
    std::function<void()> at_run_start;
    /// Runs after the last test, once the runner has ended every child process the run started
    /// (process::end_all_children), and before the closing report: when the run has finished,
    /// and when a signal interrupts it (then on the thread that handles the signal, which may
    /// come while the finished run's call is still under way). What it returns are warnings of
    /// the run: the reports show them (the console under "warnings:", JSON and JUnit beside the
    /// closing counts); they change no verdict and no exit status.
    std::function<std::vector<std::string>()> at_run_end;
    /// Runs when run_tests is about to return after a run, with everything reported. It does
    /// not run when the process ends without returning: after an interrupt, or when a test
    /// abandoned after its timeout still runs at the end (the runner then exits at once, since
    /// returning would destroy what that test may still use).
    std::function<void()> before_return;
};

}  // namespace runner
