#include <optional>
#include <string>
#include <vector>

#include "process/current_directory.h"
#include "process/environment.h"
#include "process/file_probe.h"
#include "process/sandbox_registry.h"
#include "runner/run_tests.h"
#include "suite/fixture/vorl_exe.h"
#include "suite/test_registry.h"
#include "suite/tool_choice.h"

namespace {

/// Sets the tool of this run from the option, VORL_EXE or the built-in tool; an error when
/// none of them names one, a note when the chosen one cannot be run.
runner::Preflight choose_vorl(const std::optional<std::string>& option) {
    const auto choice =
        suite::choose_tool(option, process::environment_variable("VORL_EXE"),
                           fixture::built_in_vorl_exe(), process::current_directory());
    if (!choice) {
        return {"",
                "no vorl to test: this suite was built without one; give --vorl PATH or set "
                "VORL_EXE"};
    }
    fixture::set_vorl_exe(choice->path);
    runner::Preflight preflight;
    if (const auto problem = process::why_not_executable(choice->path)) {
        preflight.note = "warning: the vorl under test (" + choice->source +
                         ") cannot be run: " + choice->path + ": " + *problem;
    }
    return preflight;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<std::string> vorl_option;
    runner::RunnerExtension suite_options;
    suite_options.version = "vorl-suite " VORL_SUITE_VERSION;
    suite_options.options.push_back(
        {"--vorl", "PATH",
         "the vorl executable to test (else VORL_EXE, else the one built in); a relative path "
         "is taken from the current folder",
         [&](const std::string& value) -> std::optional<std::string> {
             if (value.empty()) return "expected the path of a vorl executable";
             vorl_option = value;
             return std::nullopt;
         }});
    suite_options.options.push_back(
        {"--keep-sandboxes", "",
         "keep the sandbox homes of failed tests and name them in the failure blocks",
         [](const std::string&) -> std::optional<std::string> {
             process::keep_failed_sandboxes(true);
             return std::nullopt;
         }});
    suite_options.before_run = [&] { return choose_vorl(vorl_option); };
    suite_options.properties = [] {
        return std::vector<runner::ReportProperty>{{"vorl", fixture::VORL_EXE}};
    };
    return runner::run_tests(argc, argv, suite::registry(), suite_options);
}
