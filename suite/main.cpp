#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "process/current_directory.h"
#include "process/environment.h"
#include "process/executable_path.h"
#include "process/file_probe.h"
#include "process/interrupt_handler.h"
#include "process/platform_name.h"
#include "process/temporary_folder.h"
#include "runner/run_tests.h"
#include "suite/fixture/sandbox_guard.h"
#include "suite/fixture/sandbox_home.h"
#include "suite/fixture/vorl_exe.h"
#include "suite/suite_version.h"
#include "suite/test_registry.h"
#include "suite/tool_choice.h"
#include "text/powershell_quote.h"
#include "text/shell_quote.h"
#include "version/project_version.h"

namespace {

/// The tool's whole command, program and leading arguments, as the user's shell reads it.
std::string whole_command(const std::string& program, const std::vector<std::string>& args) {
    const bool powershell = process::user_shell() == process::UserShell::powershell;
    std::string line =
        powershell ? "& " + text::powershell_quote(program) : text::shell_quote(program);
    for (const std::string& arg : args) {
        line += ' ';
        line += powershell ? text::powershell_argument(arg) : text::shell_quote(arg);
    }
    return line;
}

/// Sets the tool of this run from the option, VORL_EXE or the built-in tool, with the
/// arguments before each command's own; an error when none of them names one, or names what
/// cannot be a program. Notes on standard error where the tool came from when the command
/// line or the environment chose it, where a bare name was found, and when it cannot be run.
runner::Preflight choose_vorl(const std::optional<std::string>& option,
                              const std::vector<std::string>& args) {
    const suite::ToolLookup lookup{
        process::current_directory(), process::environment_variable("PATH"),
        process::windows_program_names(),
        [](const std::string& path) { return process::is_file(path); },
        [](const std::string& path) { return !process::why_not_executable(path); }};
    const auto choice = suite::choose_tool(option, process::environment_variable("VORL_EXE"),
                                           fixture::built_in_vorl_exe(), lookup);
    if (!choice) {
        return {"",
                "no vorl to test: this suite was built without one; give --vorl PATH or set "
                "VORL_EXE"};
    }
    if (choice->refusal) return {"", choice->refusal};
    fixture::set_vorl_exe(choice->path);
    fixture::set_vorl_args(args);
    runner::Preflight preflight;
    if (choice->source != "built-in" || !args.empty()) {
        // A variable the user may not know they have must not silently change the run.
        // The path alone as it is; quoted as a shell reads it where arguments follow.
        preflight.note = "note: testing " +
                         (args.empty() ? choice->path : whole_command(choice->path, args)) +
                         ", named by " + choice->source;
        if (!choice->found_on.empty()) preflight.note += " and found on " + choice->found_on;
    }
    std::optional<std::string> problem = process::why_not_executable(choice->path);
    if (problem && choice->not_found) problem = *choice->not_found;
    if (problem) {
        if (!preflight.note.empty()) preflight.note += '\n';
        preflight.note += "warning: the vorl under test (" + choice->source +
                          ") cannot be run: " + choice->path + ": " + *problem;
    }
    return preflight;
}

}  // namespace

int main(int argc, char** argv) {
    process::note_invoked_name(argc > 0 ? argv[0] : nullptr);
    std::optional<std::string> vorl_option;
    runner::RunnerExtension suite_options;
    suite_options.version = version::version_line("vorl-suite");
    suite_options.options.push_back(
        {"--vorl", "PATH",
         "the vorl executable to test (else VORL_EXE, else the one built in); a relative path "
         "is taken from the current folder, and a name without a folder that is no file there "
         "is looked up on PATH",
         [&](const std::string& value) -> std::optional<std::string> {
             if (value.empty()) return "expected the path of a vorl executable";
             vorl_option = value;
             return std::nullopt;
         }});
    std::vector<std::string> vorl_args;
    suite_options.options.push_back(
        {"--vorl-arg", "ARG",
         "an argument before each command's own in every run of the vorl, e.g. the script of "
         "an interpreter given as --vorl (--vorl python3 --vorl-arg vorl.py); repeat it for "
         "more, in order",
         [&](const std::string& value) -> std::optional<std::string> {
             vorl_args.push_back(value);
             return std::nullopt;
         }});
    suite_options.options.push_back(
        {"--keep-sandboxes", "",
         "keep the sandbox homes of failed tests and name them in the failure blocks",
         [](const std::string&) -> std::optional<std::string> {
             fixture::keep_failed_sandboxes(true);
             return std::nullopt;
         }});
    suite_options.variables = {
        {"VORL_EXE", "the vorl executable to test when --vorl is not given"},
        {std::string("TEST_TMPDIR, ") + process::temporary_folder_variables(),
         "where tests make their temporary homes (TEST_TMPDIR first)"}};
    suite_options.help_note =
        "Every test works in a temporary home of its own, removed when the test ends. Whatever "
        "is left of the homes is removed when the run ends or is interrupted; when the suite is "
        "killed, or a second " +
        std::string(process::interrupt_names().interrupt) +
        " cuts that short, a watchdog process (vorl-watchdog) ends the tests' processes and "
        "removes their homes.";
    suite_options.before_run = [&] { return choose_vorl(vorl_option, vorl_args); };
    suite_options.properties = [] {
        std::vector<runner::ReportProperty> properties{{"vorl", fixture::VORL_EXE}};
        if (!fixture::VORL_ARGS.empty()) {
            properties.push_back(
                {"vorl_command", whole_command(fixture::VORL_EXE, fixture::VORL_ARGS)});
        }
        for (runner::ReportProperty& property : suite::version_properties()) {
            properties.push_back(std::move(property));
        }
        return properties;
    };
    suite_options.label_subject = [] {
        return suite::command_subject(fixture::VORL_EXE, fixture::VORL_ARGS);
    };
    fixture::guard_sandboxes(suite_options);
    return runner::run_tests(argc, argv, suite::registry(), suite_options);
}
