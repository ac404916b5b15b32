#include "text/powershell_quote.h"

#include "text/control_characters.h"
#include "text/utf8.h"

namespace text {
namespace {

bool is_ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_word_character(char c) {
    return is_ascii_letter(c) || (c >= '0' && c <= '9') || c == '_';
}

/// Whether the UTF-8 of a character PowerShell reads as a single quote starts at `at`: ' or one
/// of U+2018..U+201B (E2 80 98..9B).
std::size_t single_quote_length_at(std::string_view text, std::size_t at) {
    if (text[at] == '\'') return 1;
    if (text.substr(at, 2) == "\xE2\x80" && at + 2 < text.size()) {
        const auto last = static_cast<unsigned char>(text[at + 2]);
        if (last >= 0x98 && last <= 0x9B) return 3;
    }
    return 0;
}

/// The length of the control character at `at` of valid UTF-8 `text`: 1 for C0 and DEL, 2 for
/// C1, 0 for any other character.
std::size_t control_length_at(std::string_view text, std::size_t at) {
    if (is_ascii_control(text[at])) return 1;
    return is_c1_control_at(text, at) ? 2 : 0;
}

void append_char_code(std::string& out, std::string_view control) {
    constexpr char kHex[] = "0123456789ABCDEF";
    // A C1 character is C2 then its own code.
    const auto code = static_cast<unsigned char>(control.back());
    out += "[char]0x";
    out += kHex[code >> 4];
    out += kHex[code & 0xF];
}

/// A word PowerShell passes to a native program as it stands (see powershell_argument).
bool is_bare_argument(std::string_view arg) {
    std::size_t dashes = 0;
    while (dashes < arg.size() && dashes < 2 && arg[dashes] == '-') ++dashes;
    if (dashes == arg.size() || !is_ascii_letter(arg[dashes])) return false;
    for (const char c : arg.substr(dashes)) {
        if (!is_word_character(c) && c != '-' && (c != '.' || dashes > 0)) return false;
    }
    return true;
}

}  // namespace

std::string powershell_quote(std::string_view text) {
    const std::string valid = is_valid_utf8(text) ? std::string(text) : decode_utf8_lossy(text);
    std::string quoted = "'";
    bool joined = false;  // whether the text became an expression of parts
    bool in_part = true;  // whether a quoted part is open
    for (std::size_t at = 0; at < valid.size();) {
        if (const std::size_t control = control_length_at(valid, at)) {
            quoted += in_part ? "' + " : " + ";
            append_char_code(quoted, std::string_view(valid).substr(at, control));
            joined = true;
            in_part = false;
            at += control;
            continue;
        }
        if (!in_part) {
            quoted += " + '";
            in_part = true;
        }
        if (const std::size_t quote = single_quote_length_at(valid, at)) {
            quoted.append(valid, at, quote);  // doubled: PowerShell reads two as one
            quoted.append(valid, at, quote);
            at += quote;
            continue;
        }
        quoted += valid[at++];
    }
    if (in_part) quoted += '\'';
    return joined ? "(" + quoted + ")" : quoted;
}

std::string powershell_argument(std::string_view arg) {
    if (arg == "--%") return "@('--%')";
    if (is_bare_argument(arg)) return std::string(arg);
    return powershell_quote(arg);
}

std::string powershell_environment_variable(std::string_view name) {
    bool plain = !name.empty();
    for (const char c : name) plain = plain && is_word_character(c);
    if (plain) return "$env:" + std::string(name);
    std::string braced = "${env:";
    for (const char c : name) {
        if (c == '{' || c == '}' || c == '`') braced += '`';
        braced += c;
    }
    return braced + "}";
}

bool windows_powershell_passes(std::string_view arg) {
    if (arg.empty() || arg.find('"') != std::string_view::npos) return false;
    if (!arg.ends_with('\\')) return true;
    // Quoted when it holds white space; .NET's white space is wider than ASCII's, so any
    // character beyond ASCII counts here too.
    for (const char c : arg) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == ' ' || (byte >= '\t' && byte <= '\r') || byte >= 0x80) return false;
    }
    return true;
}

}  // namespace text
