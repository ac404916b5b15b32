#pragma once

/// The names of the events and members of a results file (and of the --format json stream):
/// the one place that the writer (JsonReporter, test_members) and vorl-suite-report's reader and
/// merge take them from. docs/results-format.md describes them.
namespace runner::results {

/// Every event: "suite" or "test".
inline constexpr const char* type = "type";
/// Every event: what happened.
inline constexpr const char* event = "event";
/// A test's name, in its events and in the start's list.
inline constexpr const char* name = "name";
/// The type of the run's own events.
inline constexpr const char* suite = "suite";
/// The type of a test's events.
inline constexpr const char* test = "test";
inline constexpr const char* started = "started";
inline constexpr const char* ok = "ok";
/// An event, and the count of failed tests.
inline constexpr const char* failed = "failed";
/// An event, a count, and a test's flag.
inline constexpr const char* ignored = "ignored";
inline constexpr const char* interrupted = "interrupted";
inline constexpr const char* slow = "slow";
inline constexpr const char* format = "format";
inline constexpr const char* test_count = "test_count";
inline constexpr const char* shuffle_seed = "shuffle_seed";
inline constexpr const char* label = "label";
inline constexpr const char* platform = "platform";
inline constexpr const char* tool = "vorl";
inline constexpr const char* suite_version = "suite_version";
inline constexpr const char* suite_revision = "suite_revision";
inline constexpr const char* started_at = "started_at";
inline constexpr const char* shard = "shard";
/// In "shard" and "merged_from".
inline constexpr const char* shard_index = "index";
/// In "shard" and "merged_from".
inline constexpr const char* shard_count = "count";
inline constexpr const char* selection = "selection";
inline constexpr const char* filters = "filters";
inline constexpr const char* include = "include";
inline constexpr const char* skip = "skip";
inline constexpr const char* exact = "exact";
inline constexpr const char* tests = "tests";
inline constexpr const char* merged_from = "merged_from";
inline constexpr const char* file = "file";
inline constexpr const char* line = "line";
inline constexpr const char* description = "description";
inline constexpr const char* exec_time = "exec_time";
/// A test's captured output.
inline constexpr const char* output = "stdout";
inline constexpr const char* message = "message";
inline constexpr const char* location = "location";
inline constexpr const char* error = "error";
inline constexpr const char* reason = "reason";
inline constexpr const char* warnings = "warnings";
inline constexpr const char* flaky = "flaky";
inline constexpr const char* try_number = "try";
inline constexpr const char* tries_allowed = "tries_allowed";
inline constexpr const char* failed_tries = "failed_tries";
inline constexpr const char* tries = "tries";
inline constexpr const char* expected = "expected";
inline constexpr const char* after = "after";
inline constexpr const char* signal = "signal";
inline constexpr const char* passed = "passed";
inline constexpr const char* measured = "measured";
inline constexpr const char* filtered_out = "filtered_out";
inline constexpr const char* expected_failures = "expected_failures";
inline constexpr const char* unexpectedly_passing = "unexpectedly_passing";
inline constexpr const char* not_run = "not_run";
/// The reason of a listed expected failure that passed.
inline constexpr const char* reason_unexpectedly_passing = "unexpectedly passing";
/// The reason of a listed expected failure that failed.
inline constexpr const char* reason_expected_failure = "expected failure";

}  // namespace runner::results
