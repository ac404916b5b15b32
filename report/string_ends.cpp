#include "report/string_ends.h"

#include <algorithm>

#include "text/two_ends.h"

namespace report {

void StringEnds::append(std::string_view bytes) {
    const std::size_t to_head = std::min(bytes.size(), kept() - head_.size());
    head_.append(bytes.substr(0, to_head));
    bytes.remove_prefix(to_head);
    if (bytes.size() >= kept()) {
        dropped_ += tail_.size() + bytes.size() - kept();
        tail_.assign(bytes.substr(bytes.size() - kept()));
        return;
    }
    tail_.append(bytes);
    // Trimmed now and then rather than at every part, so that a text that arrives a byte at a
    // time is not moved a byte at a time.
    if (tail_.size() >= 2 * kept()) {
        const std::size_t extra = tail_.size() - kept();
        tail_.erase(0, extra);
        dropped_ += extra;
    }
}

std::string StringEnds::shown() const {
    // Two ends cut from head_ and tail_ put together are the ends of the whole text: each
    // keeps the bytes past its cut that say where a character starts.
    std::string kept_text = head_ + tail_;
    const text::TwoEnds ends = text::two_ends(kept_text, end_size_);
    if (ends.left_out == 0 && dropped_ == 0) return kept_text;
    return std::string(ends.head) + "\n" + text::left_out_marker(ends.left_out + dropped_) + "\n" +
           std::string(ends.tail);
}

std::string json_string_inside(std::string_view decoded) {
    constexpr char json_hex_digits[] = "0123456789abcdef";
    std::string inside;
    inside.reserve(decoded.size() + decoded.size() / 8);
    for (const char c : decoded) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            inside += '\\';
            inside += c;
        } else if (byte < 0x20) {
            inside += "\\u00";
            inside += json_hex_digits[byte >> 4];
            inside += json_hex_digits[byte & 0xF];
        } else {
            inside += c;
        }
    }
    return inside;
}

}  // namespace report
