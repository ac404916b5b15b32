#pragma once

#include <cstddef>

namespace runner {

/// The shard, numbered from 1 as `--shard K/N` and results files name it, that the test at
/// `position` (from 0) of a run's selection belongs to when the run is split into `count`
/// shards: the tests are dealt out in turn, position mod count + 1.
constexpr unsigned shard_of(std::size_t position, unsigned count) {
    return static_cast<unsigned>(position % count) + 1;
}

/// Where the test at `position` of the selection stands among its shard's tests, from 0.
constexpr std::size_t place_in_shard(std::size_t position, unsigned count) {
    return position / count;
}

}  // namespace runner
