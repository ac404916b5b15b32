/*
 * Cuts the registry down to one run's tests in a single pass: filters first, then skips, then the
 * shard.
 */
#include "runner/core/test_selection.h"

#include <algorithm>
#include <string_view>

#include "runner/core/shard_rule.h"

namespace runner {
namespace {

bool matches(std::string_view name, std::string_view pattern, bool exact) {
    // An empty pattern is found in every name, but equals just an empty one.
    return exact ? name == pattern : name.find(pattern) != std::string_view::npos;
}

bool matches_any(std::string_view name, const std::vector<std::string>& patterns, bool exact) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::string& pattern) { return matches(name, pattern, exact); });
}

}  // namespace

Selection select_tests(std::span<const TestCase> registry, const RunOptions& options) {
    Selection selection;
    std::size_t position = 0;
    for (const TestCase& test : registry) {
        if (!options.filters.empty() && !matches_any(test.name, options.filters, options.exact)) {
            continue;
        }
        // Checked after the filters, so a skip wins over a filter that matches.
        if (matches_any(test.name, options.skips, options.exact)) continue;
        selection.unsharded.push_back(&test);
        // The shard's index counts from 0 here, from 1 in the rule.
        const bool in_shard =
            !options.shard || shard_of(position, options.shard->count) == options.shard->index + 1;
        // Advances for other shards' tests too, so every shard numbers the same list alike.
        ++position;
        if (in_shard) selection.tests.push_back(&test);
    }
    // Includes tests left to other shards: 10 rows, 6 selected and 3 in this shard give 7.
    selection.filtered_out = registry.size() - selection.tests.size();
    return selection;
}

}  // namespace runner
