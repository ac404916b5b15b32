#pragma once

#include <chrono>
#include <string>

namespace runner {

/// `when` in UTC to the second, as ISO 8601 writes it: "2025-03-04T05:06:07Z".
std::string utc_timestamp(std::chrono::system_clock::time_point when);

}  // namespace runner
