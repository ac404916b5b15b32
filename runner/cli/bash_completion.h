#pragma once

#include <string>
#include <string_view>

#include "runner/runner_extension.h"

namespace runner {

/// A bash script that completes the command line of `program` (a file name, no folder): every
/// option of option_table(extension) that --help shows, the choices of an option such as
/// --format, file names after an option whose value is a FILE or PATH, and test names (asked
/// of the program with --list --format terse) after --skip and in place of filters.
std::string bash_completion(std::string_view program, const RunnerExtension& extension);

}  // namespace runner
