#include "suite/tool_choice.h"

#include <filesystem>

namespace suite {
namespace {

std::optional<std::string> present(const std::optional<std::string>& value) {
    if (value && !value->empty()) return value;
    return std::nullopt;
}

/// UTF-8 text as a path of the host system, and back: the suite's text is UTF-8 everywhere.
std::filesystem::path as_path(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string as_text(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

/// `path` without its "." segments and repeated separators: the same file, however links go.
/// ".." stays, since it follows links the way the user's shell would.
std::string tidied(const std::filesystem::path& path) {
    std::filesystem::path tidy = path.root_path();
    for (const std::filesystem::path& segment : path.relative_path()) {
        if (segment.empty() || segment == ".") continue;
        tidy /= segment;
    }
    return as_text(tidy);
}

}  // namespace

std::optional<ToolChoice> choose_tool(const std::optional<std::string>& option,
                                      const std::optional<std::string>& variable,
                                      const std::string& built_in, const std::string& cwd) {
    ToolChoice choice;
    if (const auto given = present(option)) {
        choice = {*given, "--vorl"};
    } else if (const auto from_env = present(variable)) {
        choice = {*from_env, "VORL_EXE"};
    } else if (!built_in.empty()) {
        choice = {built_in, "built-in"};
    } else {
        return std::nullopt;
    }
    // Joining and tidying, not path normalisation: "a/../b" must reach the system as written,
    // where ".." follows links the way the user's shell would.
    std::filesystem::path path = as_path(choice.path);
    if (!path.is_absolute()) path = as_path(cwd) / path;
    choice.path = tidied(path);
    return choice;
}

std::string file_name(const std::string& path) {
    const std::size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

}  // namespace suite
