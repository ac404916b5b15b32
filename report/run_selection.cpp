#include "report/run_selection.h"

namespace report {
namespace {

std::string shard_part(const RunResults& run) {
    return run.path + " is shard " + std::to_string(run.shard_index) + " of " +
           std::to_string(run.shard_count) + " of its run, not the whole run";
}

}  // namespace

std::string filters_text(const RunResults& run) {
    return run.start.value("filters", Json()).dump();
}

std::string selection_difference(const RunResults& older, const RunResults& newer) {
    if (newer.shard_count > 1) return shard_part(newer);
    if (older.shard_count > 1) return shard_part(older);
    const std::string both = older.path + " and " + newer.path;
    if (filters_text(older) != filters_text(newer)) {
        return both + " were cut from different selections of tests: filters " +
               filters_text(older) + " and " + filters_text(newer);
    }
    return "";
}

}  // namespace report
