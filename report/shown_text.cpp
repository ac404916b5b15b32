#include "report/shown_text.h"

#include <cstdio>

#include "text/utf8.h"

namespace report {
namespace {

/// The first of the Unicode control pictures, U+2400 SYMBOL FOR NULL.
constexpr char32_t control_pictures = 0x2400;

char32_t shown_character(char32_t c) {
    if (c < 0x20 && c != '\n' && c != '\t') return control_pictures + c;
    if (c == 0x7F) return 0x2421;  // SYMBOL FOR DELETE
    if (c >= 0x80 && c <= 0x9F) return text::replacement_character;
    return c;
}

}  // namespace

std::string shown_text(std::string_view bytes) {
    std::string shown;
    shown.reserve(bytes.size());
    while (!bytes.empty()) text::append_utf8(shown, shown_character(text::take_code_point(bytes)));
    return shown;
}

std::string first_line(std::string_view bytes, std::size_t max_characters) {
    bytes = bytes.substr(0, bytes.find('\n'));
    std::string shown;
    for (std::size_t count = 0; !bytes.empty(); ++count) {
        if (count == max_characters) return shown + "\u2026";
        const char32_t c = shown_character(text::take_code_point(bytes));
        text::append_utf8(shown, c == '\t' ? ' ' : c);
    }
    return shown;
}

std::string seconds_text(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", seconds);
    return text;
}

}  // namespace report
