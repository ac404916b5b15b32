#include "runner/cli/help_text.h"

#include <utility>

#include "process/interrupt_handler.h"
#include "runner/cli/option_table.h"
#include "text/help_layout.h"

namespace runner {
namespace {

using text::help_row;
using text::wrapped;

/// The environment variables the runner reads.
const HelpVariable runner_variables[] = {
    {"VORL_TEST_THREADS", "thread count when --test-threads is not given (a positive integer)"},
    {"NO_COLOR", "when set and not empty, --color auto never colours"},
    {"XML_OUTPUT_FILE", "also write a JUnit XML report to this file"},
    {"TEST_TOTAL_SHARDS", "number of shards when --shard is not given"},
    {"TEST_SHARD_INDEX", "this run's shard, 0-based, with TEST_TOTAL_SHARDS (both or neither)"},
    {"GTEST_TOTAL_SHARDS, GTEST_SHARD_INDEX", "the same, when neither of those is set"},
    {"TEST_SHARD_STATUS_FILE", "touched to show that sharding is supported"},
};

std::string option_lines(const OptionRow& row) {
    std::string left = "  ";
    if (!row.alias.empty()) left += row.alias + ", ";
    left += row.name;
    if (row.takes_value()) left += ' ' + row.value_name;
    return help_row(std::move(left), row.help);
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
)";
    for (const HelpVariable& variable : runner_variables) {
        text += help_row("  " + variable.name, variable.meaning);
    }
    for (const HelpVariable& variable : extension.variables) {
        text += help_row("  " + variable.name, variable.meaning);
    }
    text += '\n';
    const process::InterruptNames interrupts = process::interrupt_names();
    text += wrapped(
        "Shards split the selected tests deterministically: the i-th selected test belongs to "
        "shard i mod N, so every test runs in exactly one shard. " +
            std::string(interrupts.interrupt) + " or " + interrupts.stop +
            " ends every process the tests started, prints what is known and exits with 130 "
            "or 143 (128 plus the signal number); a second " +
            interrupts.interrupt + " exits at once.",
        0);
    text += '\n';
    if (!extension.help_note.empty()) text += '\n' + wrapped(extension.help_note, 0) + '\n';
    return text;
}

}  // namespace runner
