#include "report/html_text.h"

#include "report/shown_text.h"

namespace report {

std::string html_text(std::string_view bytes) {
    std::string escaped;
    escaped.reserve(bytes.size() + bytes.size() / 8);
    for (const char c : shown_text(bytes)) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&#39;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::string html_attribute(std::string_view name, std::string_view value) {
    return ' ' + std::string(name) + "=\"" + html_text(value) + '"';
}

}  // namespace report
