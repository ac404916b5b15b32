#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace suite {

/// What finding the tool asks of the system, and how the system names programs.
struct ToolLookup {
    std::string cwd;                           ///< absolute
    std::optional<std::string> path_variable;  ///< PATH
    /// Windows' rules: '\' and a drive ("C:") make a folder part, PATH's folders are separated
    /// by ';', a name without an extension is NAME.exe (then NAME.com), and a PowerShell script
    /// cannot be started as a program.
    bool windows = false;
    /// Whether a path names an existing file that is not a folder.
    std::function<bool(const std::string&)> is_file;
    /// Whether the current user can start the file a path names.
    std::function<bool(const std::string&)> can_run;
};

/// The tool under test, where the choice came from, and how its path was found.
struct ToolChoice {
    std::string path;    ///< absolute
    std::string source;  ///< "--vorl", "VORL_EXE" or "built-in"
    /// How a name without a folder part was read: "PATH" when it was found there; else empty.
    std::string found_on;
    /// Set when the choice cannot be a program at all: why, and the form that works.
    std::optional<std::string> refusal;
    /// Set when a name without a folder part is neither in the current folder nor on PATH.
    std::optional<std::string> not_found;
};

/// The tool of this run: the option wins over the variable, the variable over the tool built
/// in; an empty value counts as absent. A path with a folder part is made absolute against
/// the current folder and tidied ("a/./b" and "a//b" become "a/b"; "..", and every link, are
/// kept, so the path the tests report is the one the user gave). A name without a folder part
/// is the file of that name in the current folder when there is one, else the first runnable
/// file of that name in PATH's folders, as a shell finds it; when neither has it, the path in
/// the current folder, with `not_found` saying so. Nullopt when none of the three names a tool.
std::optional<ToolChoice> choose_tool(const std::optional<std::string>& option,
                                      const std::optional<std::string>& variable,
                                      const std::string& built_in, const ToolLookup& lookup);

/// The last part of `path`, after its last '/' (or '\', which Windows paths use too): the
/// tool's file name.
std::string file_name(const std::string& path);

/// What a run of `program` with the arguments `args` before each command's own is called in
/// labels: the file name of the first argument that is not an option (the script an
/// interpreter runs), else the program's file name.
std::string command_subject(const std::string& program, const std::vector<std::string>& args);

}  // namespace suite
