#include "text/child_text.h"

#include "text/utf8.h"

namespace text {
namespace {

/// Which family's programs a text is to reach: a Windows program takes UTF-8 alone (through
/// UTF-16), a POSIX program any bytes; neither takes a NUL.
enum class Receiver { windows, posix };

/// What is wrong with `text` for the receiver, as a predicate ("holds a NUL"), or empty.
std::string text_fault(std::string_view text, Receiver receiver) {
    if (text.find('\0') != std::string_view::npos) return "holds a NUL";
    if (receiver == Receiver::windows && !is_valid_utf8(text)) return "is not valid UTF-8";
    return "";
}

std::string name_fault(std::string_view name, Receiver receiver) {
    if (name.empty()) return "is empty";
    if (name.find('=') != std::string_view::npos) return "holds a \"=\"";
    return text_fault(name, receiver);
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

/// "PART cannot be passed to a Windows program: WHY" ("to a program" for a POSIX one).
std::string refusal(std::string part, std::string_view why, Receiver receiver) {
    part += receiver == Receiver::windows ? " cannot be passed to a Windows program: "
                                          : " cannot be passed to a program: ";
    part += why;
    return part;
}

std::optional<std::string> command_problem(std::string_view program,
                                           const std::vector<std::string>& args,
                                           const VariableChanges& env, Receiver receiver) {
    if (const std::string fault = text_fault(program, receiver); !fault.empty())
        return refusal("the program's path", "it " + fault, receiver);
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (const std::string fault = text_fault(args[i], receiver); !fault.empty())
            return refusal("argument " + std::to_string(i + 1), "it " + fault, receiver);
    }
    for (const auto& [name, value] : env) {
        const std::string variable = "variable \"" + shown(name) + "\"";
        if (const std::string fault = name_fault(name, receiver); !fault.empty())
            return refusal(variable, "its name " + fault, receiver);
        if (!value) continue;
        if (const std::string fault = text_fault(*value, receiver); !fault.empty())
            return refusal(variable, "its value " + fault, receiver);
    }
    return std::nullopt;
}

}  // namespace

std::string windows_text_problem(std::string_view text) {
    const std::string fault = text_fault(text, Receiver::windows);
    return fault.empty() ? fault : "it " + fault;
}

std::string windows_variable_name_problem(std::string_view name) {
    const std::string fault = name_fault(name, Receiver::windows);
    return fault.empty() ? fault : "it " + fault;
}

std::optional<std::string> windows_command_problem(std::string_view program,
                                                   const std::vector<std::string>& args,
                                                   const VariableChanges& env) {
    return command_problem(program, args, env, Receiver::windows);
}

std::optional<std::string> posix_command_problem(std::string_view program,
                                                 const std::vector<std::string>& args,
                                                 const VariableChanges& env) {
    return command_problem(program, args, env, Receiver::posix);
}

}  // namespace text
