#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "report/run_results.h"

namespace report {

/// The most a summary holds: what GitHub takes for a job's summary.
inline constexpr std::size_t SUMMARY_LIMIT = std::size_t{1024} * 1024;

/// Markdown for a CI job's page: a table with a row per run (a shard says which of how many it
/// is): how it ended and its counts as the suite's last line gives them; then for each run with
/// tests that fail it (fails_run) a list of them with the first line of each message. It stays
/// within `limit` bytes: where the whole would not fit, the list stops at a test and a note says
/// how many failing tests it leaves out.
std::string summary_markdown(const std::vector<RunResults>& runs,
                             std::size_t limit = SUMMARY_LIMIT);

}  // namespace report
