#pragma once

#include <optional>
#include <string>

namespace suite {

/// The tool under test and where the choice came from.
struct ToolChoice {
    std::string path;    ///< absolute
    std::string source;  ///< "--vorl", "VORL_EXE" or "built-in"
};

/// The tool of this run: the option wins over the variable, the variable over the tool built
/// in; an empty value counts as absent. A relative path is made absolute against `cwd`, and the
/// path is tidied ("a/./b" and "a//b" become "a/b"; "..", and every link, are kept, so the path
/// the tests report is the one the user gave). Nullopt when none of the three names a tool.
std::optional<ToolChoice> choose_tool(const std::optional<std::string>& option,
                                      const std::optional<std::string>& variable,
                                      const std::string& built_in, const std::string& cwd);

/// The last part of `path`, after its last '/' (or '\', which Windows paths use too): the
/// tool's file name.
std::string file_name(const std::string& path);

}  // namespace suite
