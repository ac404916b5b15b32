#include "text/shell_quote.h"

#include "text/control_characters.h"
#include "text/utf8.h"

namespace text {
namespace {

bool is_bare_word_byte(char byte) {
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
        (byte >= '0' && byte <= '9')) {
        return true;
    }
    return std::string_view("_@%+=:,./-").find(byte) != std::string_view::npos;
}

void append_octal_escape(std::string& out, unsigned char byte) {
    out += '\\';
    out += static_cast<char>('0' + (byte >> 6));
    out += static_cast<char>('0' + ((byte >> 3) & 7));
    out += static_cast<char>('0' + (byte & 7));
}

/// `word` in $'...' with 3-digit octal escapes, which every shell with this form reads alike;
/// valid UTF-8 text other than control characters stays readable.
std::string dollar_quote(std::string_view word, bool valid_utf8) {
    std::string out = "$'";
    for (std::size_t at = 0; at < word.size(); ++at) {
        const auto byte = static_cast<unsigned char>(word[at]);
        if (valid_utf8 && is_c1_control_at(word, at)) {
            append_octal_escape(out, byte);
            append_octal_escape(out, static_cast<unsigned char>(word[++at]));
        } else if (byte == '\'' || byte == '\\') {
            out += '\\';
            out += static_cast<char>(byte);
        } else if (is_ascii_control(word[at]) || (byte >= 0x80 && !valid_utf8)) {
            append_octal_escape(out, byte);
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out + "'";
}

}  // namespace

std::string shell_quote(std::string_view word) {
    if (word.empty()) return "''";
    const bool utf8 = is_valid_utf8(word);
    bool bare = true;
    for (std::size_t at = 0; at < word.size(); ++at) {
        if (!utf8 || is_ascii_control(word[at]) || is_c1_control_at(word, at)) {
            return dollar_quote(word, utf8);
        }
        bare = bare && is_bare_word_byte(word[at]);
    }
    if (bare) return std::string(word);
    std::string out = "'";
    for (const char byte : word) {
        out += byte == '\'' ? std::string("'\\''") : std::string(1, byte);
    }
    return out + "'";
}

}  // namespace text
