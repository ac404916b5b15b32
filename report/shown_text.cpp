#include "report/shown_text.h"

#include <cstdio>

#include "text/utf8.h"

namespace report {
namespace {

constexpr char hex_digits[] = "0123456789abcdef";

/// True for the format characters that reorder text or hide it: the zero widths and marks
/// (U+200B..U+200F), the embeddings and overrides (U+202A..U+202E), the isolates
/// (U+2066..U+2069) and the byte order mark (U+FEFF).
bool is_hiding_format_character(char32_t c) {
    return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

/// Appends `c` to `shown` as the reader should see it: as itself, or as the escape that
/// names it.
void append_shown(std::string& shown, char32_t c) {
    if (c == '\r') {
        shown += "\\r";
    } else if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) {
        // As the suite's transcripts write them, so that a page shows ESC one way wherever
        // it stands.
        shown += "\\x";
        shown += hex_digits[c >> 4];
        shown += hex_digits[c & 0xF];
    } else if (c >= 0x80 && c <= 0x9F) {
        shown += "\\u00";
        shown += hex_digits[c >> 4];
        shown += hex_digits[c & 0xF];
    } else if (is_hiding_format_character(c)) {
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
        shown += "\u27E8";
        shown += name;
        shown += "\u27E9";
    } else {
        text::append_utf8(shown, c);
    }
}

}  // namespace

std::string shown_text(std::string_view bytes) {
    std::string shown;
    shown.reserve(bytes.size());
    while (!bytes.empty()) append_shown(shown, text::take_code_point(bytes));
    return shown;
}

std::string first_line(std::string_view bytes, std::size_t max_characters) {
    bytes = bytes.substr(0, bytes.find('\n'));
    std::string shown;
    for (std::size_t count = 0; !bytes.empty(); ++count) {
        if (count == max_characters) return shown + "\u2026";
        const char32_t c = text::take_code_point(bytes);
        append_shown(shown, c == '\t' ? ' ' : c);
    }
    return shown;
}

std::string seconds_text(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", seconds);
    return text;
}

}  // namespace report
