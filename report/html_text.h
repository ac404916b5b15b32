#pragma once

#include <string>
#include <string_view>

namespace report {

/// `bytes` as HTML text, in an element or in a quoted attribute value alike: shown as
/// shown_text shows it (invalid UTF-8 as U+FFFD, control and format characters by name), with
/// '&', '<', '>', '"' and '\'' as character references, so that no byte a tool wrote can open a
/// tag, end an attribute or start a character reference of its own.
std::string html_text(std::string_view bytes);

/// ` NAME="VALUE"`, the value as html_text gives it.
std::string html_attribute(std::string_view name, std::string_view value);

}  // namespace report
