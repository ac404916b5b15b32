#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

/// A text shortened to its two ends: `head` and `tail` view the original text, and the
/// `left_out` bytes between them are dropped (0, with an empty tail, when it is kept whole).
struct TwoEnds {
    std::string_view head;
    std::size_t left_out = 0;
    std::string_view tail;
};

/// `bytes` whole when it is at most 2 * `end_size` bytes long; else its first and last
/// `end_size` bytes, each shortened so that no UTF-8 character is split (see
/// character_boundary_before and character_boundary_after).
TwoEnds two_ends(std::string_view bytes, std::size_t end_size);

/// What stands where the middle of a text was left out: "[... N bytes left out ...]", with
/// "1 byte" for one.
std::string left_out_marker(std::size_t count);

}  // namespace text
