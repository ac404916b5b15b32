#pragma once

#include <chrono>
#include <functional>

namespace support {

/// Asks `done` every 20 ms until it holds or `limit` has passed; its last answer. How a test
/// waits, boundedly, for something another process does.
bool holds_within(std::chrono::milliseconds limit, const std::function<bool()>& done);

}  // namespace support
