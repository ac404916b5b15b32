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
    std::string name;        ///< with its dashes, e.g. "--vorl"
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

/// What the before-run hook decided.
struct Preflight {
    std::string note;                  ///< when not empty, written to standard error as a line
    std::optional<std::string> error;  ///< when set: "error: <error>", status 101, no test runs
};

/// What a program adds to the runner: options of its own, a version, a check before the run
/// and properties of the run. Every member may be left empty.
struct RunnerExtension {
    std::vector<CustomOption> options;
    /// The answer to --version (e.g. "vorl-suite 0.2.0"); without it there is no --version.
    std::string version;
    /// Runs once after the command line was read and before the first test starts; not for
    /// --help, --version or --list.
    std::function<Preflight()> before_run;
    /// Asked once after before_run, before the first test starts.
    std::function<std::vector<ReportProperty>()> properties;
};

}  // namespace runner
