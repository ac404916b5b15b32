#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

/// How many bytes at the end of `bytes` begin a character that they do not finish: a lead byte
/// and the continuation bytes that may follow it so far (at most three bytes in all), which the
/// next piece of the same stream may complete. 0 when `bytes` ends in a whole character or in
/// bytes no continuation can make valid (those are invalid now and stay so).
std::size_t unfinished_character_length(std::string_view bytes);

/// A UTF-8 stream written in pieces cut anywhere, handed on in whole characters: a character
/// that one piece begins and the next finishes is held back until it is whole, so that a
/// converter that sees one piece at a time (to UTF-16 for a Windows console) never turns its two
/// halves into two U+FFFD. Invalid bytes pass on as they are.
class Utf8Pieces {
  public:
    /// What is held back followed by `piece`, up to its last whole character; the unfinished
    /// rest is held back for the next call.
    std::string whole_characters(std::string_view piece);

    /// The bytes held back: an unfinished character, at most three bytes.
    const std::string& held() const noexcept { return held_; }

  private:
    std::string held_;
};

}  // namespace text
