#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace report {

/// Bytes a tool or a test wrote, made safe to show as text anywhere: decoded as UTF-8 with
/// U+FFFD for what is not, each C0 control character but the line feed and the tab shown as its
/// Unicode control picture (ESC as "␛", so a terminal's colour codes read "␛[31m" and do
/// nothing), DEL as "␡", and each C1 control character as U+FFFD.
std::string shown_text(std::string_view bytes);

/// The first line of `bytes` as shown_text shows it, its tabs as spaces, cut to at most
/// `max_characters` characters with "…" at the end when it is longer.
std::string first_line(std::string_view bytes, std::size_t max_characters);

/// A time in seconds for people: "0.123 s".
std::string seconds_text(double seconds);

}  // namespace report
