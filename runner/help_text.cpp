/*
 * Builds the text that explains the command line, with the program's name placed in the usage line
 * and the rest held in one literal. The text is written by hand and derived from no option table,
 * so a change to an option or variable has to be made here as well.
 */
#include "runner/help_text.h"

namespace runner {

std::string help_text(std::string_view program) {
    std::string text = "Usage: ";
    text.append(program);
    // The raw literal keeps its line breaks, quotes and column alignment exactly as typed, and a
    // closing parenthesis directly followed by a double quote would end it early. It opens with a
    // space to part the program's name from the arguments. Two rules in it with numbers: --shard
    // 2/3 is the same part as index 1 of 3 in the environment, and an interrupted run exits with
    // 130 for SIGINT (2) or 143 for SIGTERM (15).
    text += R"( [OPTIONS] [FILTERS...]

Runs the tests whose names contain any of FILTERS (every test without filters) and
prints a report. Exit status: 0 when every selected test passed, 101 otherwise.

Options:
  --exact                 filters and --skip patterns match whole test names
  --skip PATTERN          leave out tests whose names contain PATTERN (repeatable)
  --list                  list the selected tests ("NAME: test") instead of running them
  --test-threads N        run at most N tests at a time (default: number of processors)
  --nocapture             let test output go straight to standard error
  --color auto|always|never
                          colour "ok" and "FAILED" (auto: only on a terminal without NO_COLOR)
  -q, --quiet             one character per test: '.' ok, 'F' failed, 'i' ignored
  --junit PATH            also write a JUnit XML report to PATH
  --shard K/N             run only part K of N (1-based) of the selected tests
  --timeout SECONDS       fail a test still running after SECONDS and end the processes it
                          started (default: no limit)
  -h, --help              show this text

Every option with a value also accepts the form --option=VALUE. "--" ends the options.

Environment:
  VORL_TEST_THREADS       thread count when --test-threads is not given (a positive integer)
  NO_COLOR                when set and not empty, --color auto never colours
  XML_OUTPUT_FILE         also write a JUnit XML report to this file
  TEST_TOTAL_SHARDS       number of shards when --shard is not given
  TEST_SHARD_INDEX        this run's shard, 0-based, with TEST_TOTAL_SHARDS
  TEST_SHARD_STATUS_FILE  touched to show that sharding is supported
  TEST_TMPDIR, TMPDIR     where tests make their temporary homes (TEST_TMPDIR first)

Shards split the selected tests deterministically: the i-th selected test belongs to shard
i mod N, so every test runs in exactly one shard. A test still running after 60 seconds is
announced once when more than one thread is used. SIGINT or SIGTERM ends every process the
tests started, removes their temporary homes, prints what is known and exits with 128 plus
the signal number; a second SIGINT exits at once.
)";
    return text;
}

}  // namespace runner
