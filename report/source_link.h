#pragma once

#include <string>
#include <string_view>

namespace report {

/// The address of line `line` of the suite's file `file` under `base` (html --source-url):
/// `base` followed by the file's path, percent-encoded but for its slashes, and "#L" and the
/// line. Empty when `base` is empty or `file` is not a relative path inside it (absolute, or
/// climbing out with ".."), so that a results file cannot lead a link elsewhere.
std::string source_link(std::string_view base, std::string_view file, unsigned line);

/// Whether `base` can be given to source_link: an http or https address. Other schemes
/// (javascript:, data:, file:) are refused, so that a link on the page only navigates.
bool is_source_url(std::string_view base);

}  // namespace report
