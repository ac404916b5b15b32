#include "suite/tool_choice.h"

namespace suite {
namespace {

std::optional<std::string> present(const std::optional<std::string>& value) {
    if (value && !value->empty()) return value;
    return std::nullopt;
}

/// `path` without its "." segments and repeated slashes: the same file, however links go.
/// ".." stays, since it follows links the way the user's shell would.
std::string tidied(const std::string& path) {
    std::string tidy;
    std::size_t at = 0;
    while (at < path.size()) {
        const std::size_t slash = path.find('/', at);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        const std::string segment = path.substr(at, end - at);
        at = end + 1;
        if (segment.empty() || segment == ".") continue;
        tidy += '/' + segment;
    }
    return tidy.empty() ? "/" : tidy;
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
    // Concatenation and tidying, not path normalisation: "a/../b" must reach the system as
    // written, where ".." follows links the way the user's shell would.
    if (choice.path.front() != '/') {
        choice.path = cwd + (cwd.empty() || cwd.back() != '/' ? "/" : "") + choice.path;
    }
    choice.path = tidied(choice.path);
    return choice;
}

}  // namespace suite
