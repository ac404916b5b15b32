#pragma once

#include <string>

namespace report {

/// The answer to --help: the commands, the options, and the exit statuses, from the tables the
/// command line is parsed with (help2man writes the manual page from it).
std::string help_text();

}  // namespace report
