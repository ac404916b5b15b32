#include "text/windows_child_text.h"

#include "text/utf8.h"

namespace text {
namespace {

/// What is wrong with `text` for a Windows program, as a predicate ("holds a NUL"), or empty.
std::string text_fault(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return "holds a NUL";
    if (!is_valid_utf8(text)) return "is not valid UTF-8";
    return "";
}

std::string name_fault(std::string_view name) {
    if (name.empty()) return "is empty";
    if (name.find('=') != std::string_view::npos) return "holds a \"=\"";
    return text_fault(name);
}

/// `name` fit to show in a message: valid UTF-8, a NUL written as \0.
std::string shown(std::string_view name) {
    std::string out;
    for (const char c : decode_utf8_lossy(name)) {
        if (c == '\0') {
            out += "\\0";
        } else {
            out += c;
        }
    }
    return out;
}

/// "PART cannot be passed to a Windows program: WHY".
std::string refusal(std::string part, std::string_view why) {
    part += " cannot be passed to a Windows program: ";
    part += why;
    return part;
}

}  // namespace

std::string windows_text_problem(std::string_view text) {
    const std::string fault = text_fault(text);
    return fault.empty() ? fault : "it " + fault;
}

std::string windows_variable_name_problem(std::string_view name) {
    const std::string fault = name_fault(name);
    return fault.empty() ? fault : "it " + fault;
}

std::optional<std::string> windows_command_problem(std::string_view program,
                                                   const std::vector<std::string>& args,
                                                   const VariableChanges& env) {
    if (const std::string why = windows_text_problem(program); !why.empty())
        return refusal("the program's path", why);
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (const std::string why = windows_text_problem(args[i]); !why.empty())
            return refusal("argument " + std::to_string(i + 1), why);
    }
    for (const auto& [name, value] : env) {
        const std::string variable = "variable \"" + shown(name) + "\"";
        if (const std::string fault = name_fault(name); !fault.empty())
            return refusal(variable, "its name " + fault);
        if (!value) continue;
        if (const std::string fault = text_fault(*value); !fault.empty())
            return refusal(variable, "its value " + fault);
    }
    return std::nullopt;
}

}  // namespace text
