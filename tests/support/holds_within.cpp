/*
 * Polls a condition on the steady clock, so changes to the system time cannot alter the wait.
 */
#include "tests/support/holds_within.h"

#include <thread>

namespace support {

bool holds_within(std::chrono::milliseconds limit, const std::function<bool()>& done) {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        // Asking once more catches a condition that came true since the last check.
        if (std::chrono::steady_clock::now() >= give_up) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace support
