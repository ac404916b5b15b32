#pragma once

#include <string_view>

namespace runner {

/// Writes text on behalf of the running test: into its capture buffer (shown only if it
/// fails), or straight to standard error when capture is off or no test runs on this thread.
void write_test_output(std::string_view text);

}  // namespace runner
