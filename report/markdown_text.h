#pragma once

#include <string>
#include <string_view>

namespace report {

/// `bytes` as literal text inside a line of Markdown, after other text on that line (in a list
/// item after its name, in a table cell): the first line only, shown as first_line shows it (at
/// most `max_characters` characters), with every character that Markdown or the HTML it allows
/// would read as markup there escaped, so that a tool's output can neither format the page nor
/// put an element on it.
std::string markdown_text(std::string_view bytes, std::size_t max_characters = 300);

}  // namespace report
