#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <vector>

#include "runner/core/test_case.h"

namespace runner {

/// The order in which the tests of each round start: the given order without a seed, else a
/// shuffle drawn from the seed, a new one each round. The same seed gives the same orders
/// with every standard library, so that a printed seed replays a run.
class ShuffledOrder {
  public:
    ShuffledOrder(std::span<const TestCase* const> tests, std::optional<std::uint32_t> seed);

    /// The order of the next round.
    std::span<const TestCase* const> next_round();

  private:
    std::vector<const TestCase*> tests_;
    std::optional<std::mt19937> engine_;
};

}  // namespace runner
