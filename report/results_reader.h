#pragma once

#include <string>
#include <string_view>

#include "report/run_results.h"

namespace report {

/// The newest major version of the results format this program reads; a file of a newer major
/// version is refused, one of a newer minor version read for what this version knows.
inline constexpr unsigned READABLE_FORMAT_MAJOR = 1;

/// The run in `text`, a results file that `vorl-suite --json` wrote, read from `path` (named in
/// messages). Throws InputError, naming the file and the line where it can, when the text is
/// not a results file, is of a newer major format, holds events it cannot be made of, or is cut
/// short (a run killed while it wrote: a last line without its end, or no closing event).
RunResults parse_results(const std::string& path, std::string_view text);

/// The run in the results file at `path`. Throws InputError, as parse_results does, or when the
/// file cannot be read.
RunResults read_results(const std::string& path);

}  // namespace report
