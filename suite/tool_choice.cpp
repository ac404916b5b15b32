#include "suite/tool_choice.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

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

/// `name` joined to `folder` (made absolute against the current folder) and tidied.
std::string in_folder(const std::string& folder, const std::string& name,
                      const ToolLookup& lookup) {
    std::filesystem::path path = as_path(folder);
    if (!path.is_absolute()) path = as_path(lookup.cwd) / path;
    return tidied(path / as_path(name));
}

bool has_folder_part(const std::string& name, bool windows) {
    if (windows) return name.find_first_of("/\\") != std::string::npos || name.find(':') == 1;
    return name.find('/') != std::string::npos;
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return text;
}

/// The names a program called `name` may have on disk: Windows starts NAME.exe (then
/// NAME.com) for a name without an extension, as CreateProcess and the shells do.
std::vector<std::string> disk_names(const std::string& name, bool windows) {
    if (!windows || file_name(name).find('.') != std::string::npos) return {name};
    return {name + ".exe", name + ".com"};
}

/// PATH's folders in order; empty entries name no folder.
std::vector<std::string> path_folders(const std::string& variable, bool windows) {
    std::vector<std::string> folders;
    const char separator = windows ? ';' : ':';
    std::string_view rest = variable;
    for (;;) {
        const std::size_t end = rest.find(separator);
        std::string folder(rest.substr(0, end));
        // Windows' PATH may quote a folder that holds the separator.
        if (windows && folder.size() >= 2 && folder.front() == '"' && folder.back() == '"') {
            folder = folder.substr(1, folder.size() - 2);
        }
        if (!folder.empty()) folders.push_back(std::move(folder));
        if (end == std::string_view::npos) return folders;
        rest.remove_prefix(end + 1);
    }
}

/// Finds `choice.path`, still as the user gave it, as the rules of `lookup` read it.
void resolve(ToolChoice& choice, const ToolLookup& lookup) {
    const std::string given = choice.path;
    if (lookup.windows && lower(file_name(given)).ends_with(".ps1")) {
        choice.refusal =
            "a PowerShell script cannot be started as a program: give --vorl pwsh "
            "--vorl-arg -File --vorl-arg " +
            given;
    }
    const std::vector<std::string> names = disk_names(given, lookup.windows);
    for (const std::string& name : names) {
        const std::string path = in_folder(lookup.cwd, name, lookup);
        if (lookup.is_file(path)) {
            choice.path = path;
            return;
        }
    }
    // What is not there is reported by the path the user gave, as the system would.
    choice.path = in_folder(lookup.cwd, given, lookup);
    if (has_folder_part(given, lookup.windows)) return;
    for (const std::string& folder :
         path_folders(lookup.path_variable.value_or(""), lookup.windows)) {
        for (const std::string& name : names) {
            const std::string path = in_folder(folder, name, lookup);
            if (lookup.is_file(path) && lookup.can_run(path)) {
                choice.path = path;
                choice.found_on = "PATH";
                return;
            }
        }
    }
    choice.not_found = given + " is neither a file in the current folder nor a program on PATH";
}

}  // namespace

std::optional<ToolChoice> choose_tool(const std::optional<std::string>& option,
                                      const std::optional<std::string>& variable,
                                      const std::string& built_in, const ToolLookup& lookup) {
    ToolChoice choice;
    if (const auto given = present(option)) {
        choice.path = *given;
        choice.source = "--vorl";
    } else if (const auto from_env = present(variable)) {
        choice.path = *from_env;
        choice.source = "VORL_EXE";
    } else if (!built_in.empty()) {
        choice.path = built_in;
        choice.source = "built-in";
    } else {
        return std::nullopt;
    }
    // Joining and tidying, not path normalisation: "a/../b" must reach the system as written,
    // where ".." follows links the way the user's shell would.
    resolve(choice, lookup);
    return choice;
}

std::string file_name(const std::string& path) {
    const std::size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string command_subject(const std::string& program, const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (!arg.empty() && arg.front() != '-') return file_name(arg);
    }
    return file_name(program);
}

}  // namespace suite
