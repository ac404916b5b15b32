#include "report/markdown_text.h"

#include "report/shown_text.h"

namespace report {

std::string markdown_text(std::string_view bytes, std::size_t max_characters) {
    std::string escaped;
    for (const char c : first_line(bytes, max_characters)) {
        switch (c) {
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '&':
                escaped += "&amp;";
                break;
            case '\\':
            case '`':
            case '*':
            case '_':
            case '[':
            case ']':
            case '|':
            case '~':
            case '$':
            case '@':
                // Markup in the middle of a line: emphasis, code, links, table cells,
                // strike-through, formulas and mentions of users.
                escaped += '\\';
                escaped += c;
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

}  // namespace report
