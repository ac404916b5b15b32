#pragma once

#include <string>

#include "report/run_results.h"

namespace report {

/// Why `newer` cannot stand for the same tests as `older`, in one line naming the files and what
/// differs; empty when it can. A shard is a part of its run; two runs with different filters
/// were cut from different selections. Runs with the same filters may still differ by the tests
/// a suite added or removed, or a platform lacks: those are the changes compare reports as
/// added and gone.
std::string selection_difference(const RunResults& older, const RunResults& newer);

}  // namespace report
