#include "runner/report/json_text.h"

#include <cstdio>

#include "text/utf8.h"

namespace runner {

std::string json_string(std::string_view bytes) {
    std::string out = "\"";
    out.reserve(bytes.size() + 2);
    while (!bytes.empty()) {
        const char32_t c = text::take_code_point(bytes);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                    out += escaped;
                } else {
                    text::append_utf8(out, c);
                }
        }
    }
    return out + '"';
}

JsonLine& JsonLine::raw(std::string_view name, std::string_view json) {
    if (!members_.empty()) members_ += ',';
    members_ += json_string(name) + ':';
    members_.append(json);
    return *this;
}

JsonLine& JsonLine::text(std::string_view name, std::string_view value) {
    return raw(name, json_string(value));
}

JsonLine& JsonLine::number(std::string_view name, std::size_t value) {
    return raw(name, std::to_string(value));
}

JsonLine& JsonLine::seconds(std::string_view name, double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return raw(name, text);
}

JsonLine& JsonLine::flag(std::string_view name, bool value) {
    return raw(name, value ? "true" : "false");
}

}  // namespace runner
