#pragma once

#include <string>

namespace runner {

/// "SIGINT", "SIGTERM", or "signal N" for any other signal.
std::string signal_name(int signal);

}  // namespace runner
