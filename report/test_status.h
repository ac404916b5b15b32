#pragma once

#include <string_view>

namespace report {

/// How one test of a run ended, as its results file tells it.
enum class TestStatus {
    passed,
    flaky,  ///< passed on a retry
    failed,
    error,  ///< failed before it could judge the tool (the tool never started)
    expected_failure,
    unexpectedly_passing,
    ignored,
    not_run,  ///< selected, but the run ended before it started (--fail-fast)
    interrupted,
};

/// What a status says of the tool: it passed the test, failed it, or was not judged. An
/// expected failure is a failure of the tool and a pass it was not expecting is a pass, so that
/// a list of expected failures changes no comparison; an interrupted test failed, as JUnit
/// counts it.
enum class Verdict { pass, fail, none };

Verdict verdict_of(TestStatus status);

/// The verdict as a word for the page's data-verdict: "pass", "fail", "none".
std::string_view verdict_key(Verdict verdict);

/// The status as a word for programs and for the page's data-status: "passed", "flaky",
/// "failed", "error", "expected-failure", "unexpectedly-passing", "ignored", "not-run",
/// "interrupted".
std::string_view status_key(TestStatus status);

/// The status for people, with a symbol that shows it without colour: "✓ passed", "✗ FAILED",
/// ...
std::string_view status_label(TestStatus status);

/// True when `a` weighs more than `b` when one test has several results in one run (rounds of
/// --repeat): the worst round counts.
bool worse_than(TestStatus a, TestStatus b);

}  // namespace report
