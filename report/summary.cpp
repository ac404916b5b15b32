#include "report/summary.h"

#include "report/markdown_text.h"
#include "report/result_matrix.h"
#include "report/shown_text.h"

namespace report {
namespace {

/// The run's name in the table: its label, and which shard it is when it is one.
std::string run_name(const RunResults& run) {
    std::string name = markdown_text(run.label);
    if (run.shard_count > 1) {
        name += " (shard " + std::to_string(run.shard_index) + " of " +
                std::to_string(run.shard_count) + ")";
    }
    return name;
}

std::string counts_row(const RunResults& run) {
    return "| " + run_name(run) + " | " + markdown_text(run.platform) + " | " +
           markdown_text(run.started_at) + " | " + markdown_text(run.suite()) + " | " +
           markdown_text(ending_words(run.ending, run.signal)) + " | " +
           counts_words(run.counts()) + " | " + seconds_text(run.seconds) + " |\n";
}

/// The line of a failing test: its name, its status and the first line of its message.
std::string failure_item(const MatrixRow& test, const TestRecord& record) {
    std::string line =
        "- **" + markdown_text(test.name) + "** (" + std::string(status_key(record.status)) + ")";
    const std::string& why = record.message.empty() ? record.error : record.message;
    if (!why.empty()) line += ": " + markdown_text(why);
    return line + '\n';
}

/// The note that ends a summary cut short; shorter than note_room for any count.
std::string cut_note(std::size_t left_out) {
    std::string note = "\n_The summary stops here to stay within 1 MiB";
    if (left_out > 0) note += ": " + std::to_string(left_out) + " more failing tests are left out";
    return note + ". The HTML page of these results shows everything._\n";
}

constexpr std::size_t note_room = 200;

}  // namespace

std::string summary_markdown(const std::vector<RunResults>& runs, std::size_t limit) {
    std::string text =
        "## vorl-suite results\n\n"
        "| Run | Platform | Started | Suite | Result | Tests | Time |\n"
        "|---|---|---|---|---|---|--:|\n";
    for (const RunResults& run : runs) text += counts_row(run);
    const ResultMatrix matrix = result_matrix(runs);
    std::size_t left_out = 0;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        if (runs[r].counts().failing() == 0) continue;
        std::string heading = "\n### Failing in " + run_name(runs[r]) + "\n\n";
        for (const MatrixRow& row : matrix.rows) {
            const TestRecord* record = row.cells[r];
            if (record == nullptr || !fails_run(record->status)) continue;
            std::string item = failure_item(row, *record);
            if (left_out == 0 && text.size() + heading.size() + item.size() + note_room <= limit) {
                text += heading + item;
                heading.clear();
            } else {
                ++left_out;
            }
        }
    }
    if (left_out > 0) text += cut_note(left_out);
    // A table of very many runs alone may pass the limit: then it is cut as well, at a line.
    if (text.size() > limit) {
        text.resize(text.rfind('\n', limit - note_room) + 1);
        text += cut_note(left_out);
    }
    return text;
}

}  // namespace report
