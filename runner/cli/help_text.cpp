#include "runner/cli/help_text.h"

#include <sstream>

#include "runner/cli/option_table.h"

namespace runner {
namespace {

constexpr std::size_t help_column = 26;
constexpr std::size_t line_width = 96;

/// `text` broken into lines at spaces, each after `help_column` spaces but the first.
std::string wrapped(const std::string& text) {
    std::istringstream words(text);
    std::string out;
    std::size_t used = help_column;
    for (std::string word; words >> word;) {
        if (used > help_column && used + 1 + word.size() > line_width) {
            out += '\n' + std::string(help_column, ' ');
            used = help_column;
        } else if (used > help_column) {
            out += ' ';
            ++used;
        }
        out += word;
        used += word.size();
    }
    return out;
}

std::string option_lines(const OptionRow& row) {
    std::string left = "  ";
    if (!row.alias.empty()) left += row.alias + ", ";
    left += row.name;
    if (row.takes_value()) left += ' ' + row.value_name;
    if (left.size() + 1 > help_column) {
        left += '\n' + std::string(help_column, ' ');
    } else {
        left.resize(help_column, ' ');
    }
    return left + wrapped(row.help) + '\n';
}

}  // namespace

std::string help_text(std::string_view program, const RunnerExtension& extension) {
    std::string text = "Usage: ";
    text.append(program);
    text += R"( [OPTIONS] [FILTERS...]

Runs the tests whose names contain any of FILTERS (every test without filters) and
prints a report. Exit status: 0 when every selected test passed, 101 otherwise, 4 when
--no-tests=fail and no test was selected.

Options:
)";
    for (const OptionRow& row : option_table(extension)) {
        if (!row.hidden) text += option_lines(row);
    }
    text += R"(
Every option with a value also accepts the form --option=VALUE. "--" ends the options.

Environment:
  VORL_TEST_THREADS       thread count when --test-threads is not given (a positive integer)
  NO_COLOR                when set and not empty, --color auto never colours
  XML_OUTPUT_FILE         also write a JUnit XML report to this file
  TEST_TOTAL_SHARDS       number of shards when --shard is not given
  TEST_SHARD_INDEX        this run's shard, 0-based, with TEST_TOTAL_SHARDS
  GTEST_TOTAL_SHARDS, GTEST_SHARD_INDEX
                          the same, when TEST_TOTAL_SHARDS is not set
  TEST_SHARD_STATUS_FILE  touched to show that sharding is supported
  TEST_TMPDIR, TMPDIR     where tests make their temporary homes (TEST_TMPDIR first)

Shards split the selected tests deterministically: the i-th selected test belongs to shard
i mod N, so every test runs in exactly one shard. SIGINT or SIGTERM ends every process the
tests started, removes their temporary homes, prints what is known and exits with 128 plus
the signal number; a second SIGINT exits at once.
)";
    return text;
}

}  // namespace runner
