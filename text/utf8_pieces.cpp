#include "text/utf8_pieces.h"

#include "text/utf8.h"

namespace text {

std::size_t unfinished_character_length(std::string_view bytes) {
    // An unfinished character is a lead byte and only continuation bytes after it, three bytes
    // at most: it can begin only at the last byte that is no continuation byte.
    const std::size_t from = bytes.size() > 3 ? bytes.size() - 3 : 0;
    for (std::size_t start = bytes.size(); start-- > from;) {
        const auto byte = static_cast<unsigned char>(bytes[start]);
        if ((byte & 0xC0) == 0x80) continue;
        // C0, C1 and F5..FF begin no character at all.
        if (byte < 0xC2 || byte > 0xF4) return 0;
        std::string_view rest = bytes.substr(start);
        const std::string_view tail = rest;
        // Decoding stops at the first byte that cannot continue it: a tail that is read to its
        // end without making a character lacks only what is still to come.
        static_cast<void>(take_code_point(rest));
        return rest.empty() && !is_valid_utf8(tail) ? tail.size() : 0;
    }
    return 0;
}

std::string Utf8Pieces::whole_characters(std::string_view piece) {
    std::string joined = std::move(held_);
    joined.append(piece);
    const std::size_t unfinished = unfinished_character_length(joined);
    held_ = joined.substr(joined.size() - unfinished);
    joined.resize(joined.size() - unfinished);
    return joined;
}

}  // namespace text
