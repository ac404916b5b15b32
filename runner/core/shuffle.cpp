/*
 * Keeps its own copy of the test pointers and reorders it in place, so each shuffle starts from
 * the previous round's order and a returned span changes with the next call.
 */
#include "runner/core/shuffle.h"

#include <utility>

namespace runner {

ShuffledOrder::ShuffledOrder(std::span<const TestCase* const> tests,
                             std::optional<std::uint32_t> seed)
    : tests_(tests.begin(), tests.end()) {
    if (seed) engine_.emplace(*seed);
}

std::span<const TestCase* const> ShuffledOrder::next_round() {
    if (engine_) {
        // Fisher-Yates by hand: std::shuffle's draws differ between standard libraries.
        for (std::size_t i = tests_.size(); i > 1; --i) {
            // With three tests, a first draw of 7 gives j = 1 and swaps the last two; i then drops
            // to 2.
            const std::size_t j = (*engine_)() % i;
            std::swap(tests_[i - 1], tests_[j]);
        }
    }
    return tests_;
}

}  // namespace runner
