#include "process/command_arguments.h"

namespace process {

std::vector<std::string> command_arguments(int argc, const char* const* argv) {
    // POSIX passes the bytes as they were given.
    if (argc <= 1) return {};
    return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace process
