#include "runner/report/xml_text.h"

#include "text/utf8.h"

namespace runner {
namespace {

bool allowed_in_xml(char32_t c) {
    if (c < 0x20) return c == '\t' || c == '\n' || c == '\r';
    return c != 0xFFFE && c != 0xFFFF;
}

}  // namespace

std::string xml_escape(std::string_view bytes, XmlPlace place) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        char32_t c = text::take_code_point(bytes);
        if (!allowed_in_xml(c)) c = text::replacement_character;
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            case '\r':
                out += "&#13;";  // a raw carriage return would be normalised away by parsers
                break;
            case '\n':
                out += place == XmlPlace::attribute ? "&#10;" : "\n";
                break;
            case '\t':
                out += place == XmlPlace::attribute ? "&#9;" : "\t";
                break;
            default:
                text::append_utf8(out, c);
        }
    }
    return out;
}

}  // namespace runner
