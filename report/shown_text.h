#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace report {

/// Bytes a tool or a test wrote, made safe to show as text anywhere: decoded as UTF-8 with
/// U+FFFD for what is not, and each character that could act on a terminal or hide or reorder
/// text shown by a name instead. Control characters read as the suite's transcripts write them:
/// a carriage return as "\r", the other C0 characters but the line feed and the tab and DEL as
/// "\xNN" (ESC as "\x1b", so that a colour code reads "\x1b[31m" and does nothing), a C1
/// character as "\u00NN". The format characters that reorder or hide text (U+200B..U+200F,
/// U+202A..U+202E, U+2066..U+2069, U+FEFF) read "⟨U+202E⟩", so that no tool can make "evil"
/// show as "live" or hide a word.
std::string shown_text(std::string_view bytes);

/// The first line of `bytes` as shown_text shows it, its tabs as spaces, cut to at most
/// `max_characters` characters with "…" at the end when it is longer.
std::string first_line(std::string_view bytes, std::size_t max_characters);

/// A time in seconds for people: "0.123 s".
std::string seconds_text(double seconds);

}  // namespace report
