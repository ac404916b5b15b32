#pragma once

#include <string>
#include <vector>

namespace process {

/// The arguments this program was started with, after its own name, as UTF-8 whatever the
/// system's own encoding: `argc` and `argv` are main's. Where the narrow argv holds them in a
/// code page that cannot show every letter (Windows), they are read from the system's wide
/// command line instead.
std::vector<std::string> command_arguments(int argc, const char* const* argv);

}  // namespace process
