#pragma once

#include <string>

namespace runner_tests {

/// U+FFFD in UTF-8: what the reports write in place of each byte that is not valid UTF-8.
inline const std::string fffd = "\xEF\xBF\xBD";

}  // namespace runner_tests
