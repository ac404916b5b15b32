#include "text/windows_command_line.h"

#include <algorithm>
#include <cctype>

namespace text {
namespace {

bool needs_quotes(std::string_view arg) {
    return arg.empty() || arg.find_first_of(" \t\n\v\"") != std::string_view::npos;
}

/// `arg` in quotes by the C runtime's rules: 2n backslashes and a quote read as n backslashes
/// and the end of the quotes, 2n+1 backslashes and a quote as n backslashes and a quote, and
/// backslashes before anything else as themselves.
std::string quoted(std::string_view arg) {
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            out.append(2 * backslashes + 1, '\\');
        } else {
            out.append(backslashes, '\\');
        }
        backslashes = 0;
        out += c;
    }
    // Before the closing quote every backslash is doubled, so the quote stays a closing one.
    out.append(2 * backslashes, '\\');
    out += '"';
    return out;
}

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

/// Why cmd.exe would change `text` inside quotes, or empty when it would not.
std::string unsafe_for_cmd(std::string_view text) {
    if (text.find('"') != std::string_view::npos) return "it holds a quote";
    if (text.find('%') != std::string_view::npos) return "it holds a %";
    if (text.find_first_of("\r\n") != std::string_view::npos) return "it holds a line break";
    if (text.find('\0') != std::string_view::npos) return "it holds a NUL";
    return "";
}

}  // namespace

std::string quote_windows_argument(std::string_view arg) {
    return needs_quotes(arg) ? quoted(arg) : std::string(arg);
}

std::string windows_command_line(std::string_view program, const std::vector<std::string>& args) {
    std::string line = "\"" + std::string(program) + "\"";
    for (const std::string& arg : args) {
        line += ' ';
        line += quote_windows_argument(arg);
    }
    return line;
}

std::string_view windows_resolved_end(std::string_view path) {
    const std::size_t separator = path.find_last_of("\\/");
    const std::size_t start = separator == std::string_view::npos ? 0 : separator + 1;
    const std::string_view last = path.substr(start);
    // "." and ".." name folders and are resolved as such, not trimmed.
    if (last.empty() || last == "." || last == "..") return path;
    const std::size_t kept = last.find_last_not_of(". ");
    return path.substr(0, kept == std::string_view::npos ? start : start + kept + 1);
}

bool is_batch_file(std::string_view program) {
    const std::string name = lower(windows_resolved_end(program));
    return name.ends_with(".bat") || name.ends_with(".cmd");
}

std::variant<std::string, UnsafeBatchArgument> batch_command_line(
    std::string_view cmd, std::string_view program, const std::vector<std::string>& args) {
    if (const std::string why = unsafe_for_cmd(program); !why.empty()) {
        return UnsafeBatchArgument{"the path " + std::string(program) +
                                   " cannot be run as a batch file: " + why};
    }
    // /s: cmd.exe drops the first and the last quote of what follows /c and runs the rest.
    std::string line =
        "\"" + std::string(cmd) + "\" /d /e:on /v:off /s /c \"\"" + std::string(program) + "\"";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (const std::string why = unsafe_for_cmd(args[i]); !why.empty()) {
            return UnsafeBatchArgument{"argument " + std::to_string(i + 1) +
                                       " cannot be passed to a batch file: " + why};
        }
        // Always in quotes, so that cmd.exe reads its operators as text; the batch file hands
        // them on with %*, and the program it starts splits them by the C runtime's rules.
        line += ' ';
        line += quoted(args[i]);
    }
    line += '"';
    return line;
}

}  // namespace text
