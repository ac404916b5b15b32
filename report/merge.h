#pragma once

#include <string>
#include <vector>

#include "report/results_reader.h"
#include "report/run_results.h"

namespace report {

/// The shards of one run joined into the run, as if it had not been sharded: shard 1 of 1, its
/// tests in the order of the selection (the time is the longest shard's). Throws InputError,
/// naming the files, unless the shards prove between them that nothing is missing: every
/// shard of the split once and none interrupted, all cut from the same selection by the same
/// suite for the same label and platform, each holding exactly its part of the selection, no
/// test in two of them.
RunResults merge_shards(const std::vector<RunResults>& shards);

/// `runs` with the shards of each sharded run joined by merge_shards, the run in place of its
/// first shard; shards of one run are those with the same label, suite revision and selection.
/// Throws as merge_shards does, so that a part of a run is never shown as a run.
std::vector<RunResults> join_shards(std::vector<RunResults> runs);

/// The results file of `merged`, which merge_shards made of `shards`, whose files' lines are
/// `lines` (one each, in the same order): its start names shard 1 of 1 and the shards it was
/// merged from, each test's events stand as the shards wrote them, byte for byte, and its end
/// adds up the shards' counts. Holds, besides the text, the lines not yet copied into it.
std::string merged_results_text(const std::vector<RunResults>& shards,
                                std::vector<ResultsLines> lines, const RunResults& merged);

}  // namespace report
