#include "report/transcript_html.h"

#include "report/html_text.h"
#include "report/shown_text.h"

namespace report {
namespace {

std::string output_html(const std::string& output) {
    if (output.empty()) return "<p class=\"no-output\">The test printed nothing.</p>";
    return "<pre class=\"output\">" + html_text(output) + "</pre>";
}

std::string failed_tries_html(const TestRecord& record) {
    std::string html;
    for (const FailedTry& failed : record.failed_tries) {
        html += "<div class=\"failed-try\"><p>Try " + std::to_string(failed.number) +
                " failed after " + seconds_text(failed.seconds) + ": <span class=\"message\">" +
                html_text(failed.message) + "</span> <span class=\"location\">at " +
                html_text(failed.location) + "</span></p>" + output_html(failed.output) + "</div>";
    }
    return html;
}

std::string warnings_html(const TestRecord& record) {
    if (record.warnings.empty()) return "";
    std::string html = "<ul class=\"warnings\">";
    for (const std::string& warning : record.warnings) {
        html += "<li>warning: " + html_text(warning) + "</li>";
    }
    return html + "</ul>";
}

/// What a transcript's summary line says: the run (on a matrix), the outcome, time and tries.
std::string transcript_summary(const RunResults& run, const TestRecord& record, bool name_run) {
    std::string text =
        name_run ? html_text(run.label) + " (" + html_text(run.started_at) + "): " : "";
    text += html_text(status_label(record.status));
    if (record.status == TestStatus::ignored || record.status == TestStatus::not_run) return text;
    text += ", " + seconds_text(record.seconds);
    if (record.tries_allowed > 1) {
        text += ", try " + std::to_string(record.try_number) + " of " +
                std::to_string(record.tries_allowed);
    }
    return text;
}

std::string transcript(const std::vector<RunResults>& runs, const TestRecord& record,
                       std::size_t run, std::size_t test) {
    const Verdict verdict = verdict_of(record.status);
    std::string html =
        "<details class=\"transcript\" data-run=\"" + std::to_string(run) + "\" data-status=\"" +
        std::string(status_key(record.status)) + "\" data-verdict=\"" +
        std::string(verdict_key(verdict)) + "\"" + (verdict == Verdict::fail ? " open" : "") +
        "><summary>" + transcript_summary(runs[run], record, runs.size() > 1) +
        "</summary><div class=\"transcript-body\" id=\"" + transcript_id(run, test) + "\">";
    if (const std::string failure = failure_html(record, true); !failure.empty()) {
        html += "<p class=\"failure\">" + failure + "</p>";
    }
    html += warnings_html(record) + failed_tries_html(record);
    if (record.status != TestStatus::ignored && record.status != TestStatus::not_run) {
        html += output_html(record.output);
    }
    return html + "</div></details>\n";
}

}  // namespace

std::string transcript_id(std::size_t run, std::size_t test) {
    return "r" + std::to_string(run) + "-t" + std::to_string(test);
}

std::string test_section_id(std::size_t test) {
    return "test-" + std::to_string(test);
}

std::string failure_html(const TestRecord& record, bool whole) {
    if (record.status == TestStatus::ignored) {
        return record.reason.empty()
                   ? ""
                   : "<span class=\"reason\">" + html_text(record.reason) + "</span>";
    }
    if (record.message.empty() && record.error.empty()) return "";
    std::string html =
        "<span class=\"message\">" +
        (whole ? html_text(record.message) : html_text(first_line(record.message, 300))) +
        "</span>";
    if (!record.location.empty()) {
        html += " <span class=\"location\">at " + html_text(record.location) + "</span>";
    }
    if (!record.error.empty()) {
        html += " <span class=\"error\">(an error, not a verdict: " + html_text(record.error) +
                ")</span>";
    }
    return html;
}

std::string transcripts_html(const std::vector<RunResults>& runs,
                             const std::vector<PageRow>& rows) {
    std::string html = "<section id=\"transcripts\">\n<h2>Transcripts</h2>\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PageRow& row = rows[i];
        html += "<section class=\"test-transcripts\" id=\"" + test_section_id(i) +
                "\" data-test=\"" + html_text(row.name) + "\" data-failed=\"" +
                (row.failed ? "true" : "false") + "\" data-changed=\"" +
                (row.changed ? "true" : "false") + "\">\n<h3><code>" + html_text(row.name) +
                "</code></h3>\n";
        if (!row.description.empty()) {
            html += "<p class=\"description\">" + html_text(row.description) + "</p>\n";
        }
        for (std::size_t r = 0; r < runs.size(); ++r) {
            if (row.cells[r] != nullptr) html += transcript(runs, *row.cells[r], r, i);
        }
        html += "</section>\n";
    }
    return html + "</section>\n";
}

}  // namespace report
