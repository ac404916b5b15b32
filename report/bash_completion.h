#pragma once

#include <string>

namespace report {

/// A bash completion script for vorl-suite-report, from the tables its command line is parsed
/// with: the commands first, then each command's options, the choices of --format, and file
/// names for the rest (vorl-suite-report --bash-completion, which --help leaves out: it is for
/// the build).
std::string bash_completion();

}  // namespace report
