#include "report/summary.h"

#include "report/markdown_text.h"
#include "report/shown_text.h"

namespace report {
namespace {

std::string counts_row(const RunResults& run) {
    const RunCounts counts = run.counts();
    return "| " + markdown_text(run.label) + " | " + markdown_text(run.platform) + " | " +
           markdown_text(run.started_at) + " | " + markdown_text(run.suite()) + " | " +
           std::to_string(counts.passed) + " | " + std::to_string(counts.failed) + " | " +
           std::to_string(counts.ignored) + " | " + std::to_string(counts.not_run) + " | " +
           seconds_text(run.seconds) + " |\n";
}

/// The line of a failing test: its name, its status and the first line of its message.
std::string failure_item(const TestInfo& test, const TestRecord& record) {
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
        "| Run | Platform | Started | Suite | Passed | Failed | Ignored | Not run | Time |\n"
        "|---|---|---|---|--:|--:|--:|--:|--:|\n";
    for (const RunResults& run : runs) text += counts_row(run);
    std::size_t left_out = 0;
    for (const RunResults& run : runs) {
        if (run.counts().failed == 0) continue;
        std::string heading = "\n### Failing in " + markdown_text(run.label) + "\n\n";
        for (std::size_t i = 0; i < run.tests.size(); ++i) {
            if (verdict_of(run.records[i].status) != Verdict::fail) continue;
            std::string item = failure_item(run.tests[i], run.records[i]);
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
