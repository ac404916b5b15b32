#include "report/help_text.h"

#include "report/command_line.h"
#include "text/help_layout.h"

namespace report {
namespace {

using text::help_row;
using text::wrapped;

std::string paragraph(const std::string& text) {
    return wrapped(text, 0) + '\n';
}

}  // namespace

std::string help_text() {
    std::string text =
        "Usage: vorl-suite-report COMMAND [OPTIONS] FILES...\n\n" +
        paragraph(
            "Reads the results files that vorl-suite --json writes (one run, or one shard of "
            "a run, each): shows them on one HTML page, joins the shards of a run, compares "
            "two runs, or sums them up for a CI job's page.") +
        "\nCommands:\n";
    for (const CommandInfo& command : command_table()) {
        text += help_row("  " + command.synopsis, command.help);
    }
    text += "\nOptions:\n";
    for (const OptionInfo& option : option_table()) {
        std::string left = "  " + (option.alias.empty() ? "" : option.alias + ", ") + option.name;
        if (!option.value_name.empty()) left += ' ' + option.value_name;
        text += help_row(std::move(left), option.help);
    }
    text += '\n' +
            paragraph(
                "Every option with a value also accepts the form --option=VALUE. \"--\" ends "
                "the options. Outputs are written to a new file beside the one named, then "
                "renamed over it: a reader never sees half a file.") +
            '\n' +
            paragraph(
                "Exit status: 0 when the output was written (for compare: and no test newly "
                "fails), 1 when compare finds a test newly failing, 2 for bad input of any "
                "kind (a file that is not a results file, is cut short or is of a newer "
                "format; a merge refused; an output that cannot be written), with a one-line "
                "error and nothing written.");
    return text;
}

}  // namespace report
