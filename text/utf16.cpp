#include "text/utf16.h"

#include "text/utf8.h"

namespace text {
namespace {

constexpr char32_t high_surrogates = 0xD800;
constexpr char32_t low_surrogates = 0xDC00;
constexpr char32_t past_surrogates = 0xE000;
constexpr char32_t astral_plane = 0x10000;

bool is_high_surrogate(char16_t unit) {
    return unit >= high_surrogates && unit < low_surrogates;
}

bool is_low_surrogate(char16_t unit) {
    return unit >= low_surrogates && unit < past_surrogates;
}

}  // namespace

std::u16string utf16_from_utf8(std::string_view bytes) {
    std::u16string units;
    units.reserve(bytes.size());
    while (!bytes.empty()) {
        // take_code_point gives no surrogate and nothing above U+10FFFF: those are invalid.
        const char32_t c = take_code_point(bytes);
        if (c < astral_plane) {
            units += static_cast<char16_t>(c);
        } else {
            const char32_t offset = c - astral_plane;
            units += static_cast<char16_t>(high_surrogates + (offset >> 10));
            units += static_cast<char16_t>(low_surrogates + (offset & 0x3FF));
        }
    }
    return units;
}

std::string utf8_from_utf16(std::u16string_view units) {
    std::string bytes;
    bytes.reserve(units.size());
    for (std::size_t at = 0; at < units.size(); ++at) {
        const char16_t unit = units[at];
        if (is_high_surrogate(unit) && at + 1 < units.size() && is_low_surrogate(units[at + 1])) {
            const char32_t high = unit - high_surrogates;
            const char32_t low = units[at + 1] - low_surrogates;
            append_utf8(bytes, astral_plane + (high << 10) + low);
            ++at;
        } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
            append_utf8(bytes, replacement_character);
        } else {
            append_utf8(bytes, unit);
        }
    }
    return bytes;
}

}  // namespace text
