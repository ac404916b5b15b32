#include "runner/xml_text.h"

#include <cstdint>

#include "process/utf8.h"

namespace runner {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

/// Length of the well-formed UTF-8 sequence that starts with `lead`.
std::size_t sequence_length(std::uint8_t lead) {
    if (lead < 0x80) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    return 4;
}

/// XML 1.0 forbids the noncharacters U+FFFE and U+FFFF (EF BF BE, EF BF BF).
bool is_forbidden_noncharacter(std::string_view sequence) {
    return sequence == "\xEF\xBF\xBE" || sequence == "\xEF\xBF\xBF";
}

void append_ascii(std::string& out, char c, XmlPlace place) {
    switch (c) {
        case '&':
            out += "&amp;";
            return;
        case '<':
            out += "&lt;";
            return;
        case '>':
            out += "&gt;";
            return;
        case '"':
            out += "&quot;";
            return;
        case '\'':
            out += "&apos;";
            return;
        case '\r':
            out += "&#13;";  // a raw carriage return would be normalised away by parsers
            return;
        case '\n':
            out += place == XmlPlace::attribute ? "&#10;" : "\n";
            return;
        case '\t':
            out += place == XmlPlace::attribute ? "&#9;" : "\t";
            return;
        default:
            if (static_cast<std::uint8_t>(c) < 0x20) {
                out += replacement;  // XML forbids the other control characters
            } else {
                out += c;
            }
    }
}

}  // namespace

std::string xml_escape(std::string_view bytes, XmlPlace place) {
    const std::string text = process::decode_utf8_lossy(bytes);
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = sequence_length(static_cast<std::uint8_t>(text[at]));
        const std::string_view sequence = std::string_view(text).substr(at, length);
        if (length == 1) {
            append_ascii(out, text[at], place);
        } else if (is_forbidden_noncharacter(sequence)) {
            out += replacement;
        } else {
            out += sequence;
        }
        at += length;
    }
    return out;
}

}  // namespace runner
