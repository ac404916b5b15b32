#pragma once

#include <string>
#include <string_view>

namespace text {

/// `word` as one POSIX shell word that the shell reads back as the same bytes: bare when it
/// needs no quoting, else in single quotes; a word holding a control character or invalid
/// UTF-8 uses $'...' with octal escapes instead, which bash reads but some sh do not (dash
/// 0.5.12).
std::string shell_quote(std::string_view word);

}  // namespace text
