#pragma once

#include <string>

namespace support {

/// What the command line `line`, run by the system's sh, writes to standard output; "cannot
/// start a shell" when no shell could be started.
std::string shell_output(const std::string& line);

}  // namespace support
