#pragma once

#include <string_view>

#include "report/test_status.h"

namespace report {

/// What became of a test from one run (the older, or the baseline) to another.
enum class Change {
    newly_failing,  ///< passed, now fails
    fixed,          ///< failed, now passes
    still_failing,
    still_passing,
    added,     ///< judged only in the newer run (absent, ignored or not run in the older)
    gone,      ///< judged only in the older run
    unjudged,  ///< judged in neither
};

/// The change between the verdicts of a test in two runs; a test a run does not hold has no
/// verdict there.
Change change_between(Verdict older, Verdict newer);

/// The change as a word for programs and for the page's data-change: "newly-failing",
/// "fixed", "still-failing", "still-passing", "added", "gone", "unjudged".
std::string_view change_key(Change change);

/// The change for people: "newly failing", "still passing", ...
std::string_view change_words(Change change);

}  // namespace report
