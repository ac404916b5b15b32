#include "runner/xml_text.h"

#include <cstdint>

namespace runner {
namespace {

constexpr char32_t replacement = 0xFFFD;

/// Decodes one code point at the front of `bytes` and removes it; an invalid sequence gives
/// U+FFFD and removes its maximal subpart (at least one byte), as the Unicode standard
/// recommends.
char32_t take_code_point(std::string_view& bytes) {
    const auto lead = static_cast<std::uint8_t>(bytes[0]);
    std::size_t needed = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    char32_t value = 0;
    if (lead < 0x80) {
        bytes.remove_prefix(1);
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        needed = 1;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        needed = 2;
        value = lead & 0x0Fu;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        needed = 3;
        value = lead & 0x07u;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        bytes.remove_prefix(1);
        return replacement;
    }
    std::size_t used = 1;
    for (; used <= needed; ++used) {
        if (used >= bytes.size()) break;
        const auto next = static_cast<std::uint8_t>(bytes[used]);
        if (next < low || next > high) break;
        value = (value << 6) | (next & 0x3Fu);
        low = 0x80;
        high = 0xBF;
    }
    const bool complete = used == needed + 1;
    bytes.remove_prefix(used);
    return complete ? value : replacement;
}

bool allowed_in_xml(char32_t c) {
    if (c < 0x20) return c == '\t' || c == '\n' || c == '\r';
    return c != 0xFFFE && c != 0xFFFF;
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string xml_escape(std::string_view bytes, XmlPlace place) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        char32_t c = take_code_point(bytes);
        if (!allowed_in_xml(c)) c = replacement;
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
                append_utf8(out, c);
        }
    }
    return out;
}

}  // namespace runner
