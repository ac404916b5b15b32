#pragma once

#include <string>
#include <vector>

#include "report/run_results.h"

namespace report {

/// The shards of one run joined into the run, as if it had not been sharded: its start names
/// shard 1 of 1 and the shards it was merged from, its tests stand in the order of the
/// selection with their events as the shards wrote them, and its end adds up the shards' counts
/// (the time is the longest shard's). Throws InputError, naming the files, unless the shards
/// prove between them that nothing is missing: every shard of the split once and none
/// interrupted, all cut from the same selection by the same suite for the same label and
/// platform, each holding exactly its part of the selection, no test in two of them.
RunResults merge_shards(const std::vector<RunResults>& shards);

/// `runs` with the shards of each sharded run joined by merge_shards, the run in place of its
/// first shard; shards of one run are those with the same label, suite revision and selection.
/// Throws as merge_shards does, so that a part of a run is never shown as a run.
std::vector<RunResults> join_shards(std::vector<RunResults> runs);

/// `run` as a results file: its start, each test's events, its end, one JSON object a line.
std::string results_text(const RunResults& run);

}  // namespace report
