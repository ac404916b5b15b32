#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "runner/cli/run_options.h"
#include "runner/core/test_case.h"

namespace runner {

/// The tests a run takes, in registry order, and how many rows it leaves out.
struct Selection {
    std::vector<const TestCase*> tests;
    std::size_t filtered_out = 0;
    /// The tests the filters select before the shard's part is taken, in registry order: what
    /// every shard of the run is cut from (the same as `tests` without a shard).
    std::vector<const TestCase*> unsharded;
};

/// Keeps the rows that match any filter (all rows without filters), drops those that match a
/// skip pattern, and then keeps the shard's part (see shard_of). Patterns match as substrings, or
/// whole names with `exact`.
Selection select_tests(std::span<const TestCase> registry, const RunOptions& options);

}  // namespace runner
