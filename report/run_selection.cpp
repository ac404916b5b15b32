/*
 * Checks whether two runs cover the same selection and reports only the first difference found,
 * shards before filters.
 */
#include "report/run_selection.h"

namespace report {
namespace {

std::string shard_part(const RunResults& run) {
    return run.path + " is shard " + std::to_string(run.shard_index) + " of " +
           std::to_string(run.shard_count) + " of its run, not the whole run";
}

}  // namespace

std::string selection_difference(const RunResults& older, const RunResults& newer) {
    if (newer.shard_count > 1) return shard_part(newer);
    if (older.shard_count > 1) return shard_part(older);
    // Names compare element by element, so order matters: include {a, b} differs from include {b,
    // a}.
    if (older.filters != newer.filters) {
        return older.path + " and " + newer.path +
               " were cut from different selections of tests: filters " + older.filters.text() +
               " and " + newer.filters.text();
    }
    return "";
}

}  // namespace report
