#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace report {

/// A text that arrives in parts, of which only its two ends are kept: the first and the last
/// `end_size` bytes (and a few more, to find where a character starts), however long it grows.
class StringEnds {
  public:
    explicit StringEnds(std::size_t end_size) : end_size_(end_size) {}

    void append(std::string_view bytes);

    /// The text whole when it is at most 2 * `end_size` bytes long; else its two ends as
    /// text::two_ends cuts them, with "\n[... N bytes left out ...]\n" between them.
    std::string shown() const;

  private:
    /// The bytes kept at each end: a UTF-8 character is at most four bytes long.
    std::size_t kept() const { return end_size_ + 4; }

    std::size_t end_size_;
    std::string head_;
    std::string tail_;
    std::size_t dropped_ = 0;  ///< bytes between head_ and tail_ that are no longer kept
};

/// `decoded` as the inside of a JSON string: quote, backslash and the control characters
/// escaped, every other byte as it is.
std::string json_string_inside(std::string_view decoded);

}  // namespace report
