#pragma once

#include <string>

namespace process {

/// The name of `signal` as a user reads it: "SIGINT", "SIGKILL", ... for the common signals,
/// "signal N" for any other.
std::string signal_name(int signal);

}  // namespace process
