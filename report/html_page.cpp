#include "report/html_page.h"

#include "report/html_text.h"
#include "report/page_assets.h"
#include "report/page_rows.h"
#include "report/shown_text.h"
#include "report/transcript_html.h"

namespace report {
namespace {

std::string flag_attribute(std::string_view name, bool value) {
    return html_attribute(name, value ? "true" : "false");
}

std::string count_words(const RunResults& run) {
    const RunCounts counts = run.counts();
    std::string text =
        std::to_string(counts.passed) + " passed, " + std::to_string(counts.failed) + " failed";
    if (counts.ignored > 0) text += ", " + std::to_string(counts.ignored) + " ignored";
    if (counts.not_run > 0) text += ", " + std::to_string(counts.not_run) + " not run";
    if (run.ending == RunEnding::interrupted) text += " (interrupted by " + run.signal + ")";
    return text;
}

std::string tries_text(const TestRecord& record) {
    if (record.tries_allowed <= 1) return std::to_string(record.try_number);
    return std::to_string(record.try_number) + " of " + std::to_string(record.tries_allowed);
}

/// The outcome cell of test `row` (index `test`) in run `run`.
std::string cell(const PageRow& row, std::size_t test, std::size_t run) {
    const TestRecord* record = row.cells[run];
    if (record == nullptr) {
        return "<td class=\"cell\"" + html_attribute("data-run", std::to_string(run)) +
               " data-status=\"absent\" data-verdict=\"none\" data-change=\"none\">"
               "\u2014 not in this run</td>";
    }
    const Change change = row.changes[run];
    const bool stands_out = change == Change::newly_failing || change == Change::fixed;
    std::string html = "<td class=\"cell\"" + html_attribute("data-run", std::to_string(run)) +
                       html_attribute("data-status", status_key(record->status)) +
                       html_attribute("data-verdict", verdict_key(verdict_of(record->status))) +
                       html_attribute("data-change", stands_out ? change_key(change) : "none") +
                       "><a" + html_attribute("href", "#" + transcript_id(run, test)) + ">" +
                       html_text(status_label(record->status));
    if (stands_out) {
        html += "<span class=\"change-note\">" + html_text(change_words(change)) + "</span>";
    }
    return html + "</a></td>";
}

/// The first cell of a row: the test's name, linking to its transcripts, and its description.
std::string name_cell(const PageRow& row, std::size_t test) {
    std::string html = "<th scope=\"row\" class=\"test-name\"><a" +
                       html_attribute("href", "#" + test_section_id(test)) + "><code>" +
                       html_text(row.name) + "</code></a>";
    if (!row.description.empty()) {
        html += "<p class=\"description\">" + html_text(row.description) + "</p>";
    }
    return html + "</th>";
}

std::string row_start(const PageRow& row, std::size_t test) {
    return "<tr class=\"test-row\"" + html_attribute("id", "row-" + std::to_string(test)) +
           html_attribute("data-test", row.name) + flag_attribute("data-failed", row.failed) +
           flag_attribute("data-changed", row.changed) + ">";
}

/// The summary of a page of one run: what names the run, and its counts.
std::string run_summary(const RunResults& run) {
    std::string html = "<dl id=\"run-summary\">";
    const auto item = [&html](std::string_view term, const std::string& value) {
        html += "<dt>" + html_text(term) + "</dt><dd>" + html_text(value) + "</dd>";
    };
    item("Label", run.label);
    item("Platform", run.platform);
    item("Tool", run.tool);
    item("Suite", run.suite());
    item("Started", run.started_at);
    if (run.shard_count > 1) {
        item("Shard", std::to_string(run.shard_index) + " of " + std::to_string(run.shard_count));
    }
    item("Result", run.ending == RunEnding::ok       ? "passed"
                   : run.ending == RunEnding::failed ? "FAILED"
                                                     : "interrupted");
    item("Tests", count_words(run));
    item("Time", seconds_text(run.seconds));
    for (const std::string& warning : run.warnings) item("Warning", warning);
    return html + "</dl>\n";
}

std::string single_table(const std::vector<PageRow>& rows) {
    std::string html =
        "<div class=\"table-scroll\"><table id=\"results\" class=\"single\">\n<thead><tr>"
        "<th scope=\"col\">Test</th><th scope=\"col\">Outcome</th><th scope=\"col\">Time</th>"
        "<th scope=\"col\">Tries</th><th scope=\"col\">Failure</th></tr></thead>\n<tbody>\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TestRecord& record = *rows[i].cells[0];
        html += row_start(rows[i], i) + name_cell(rows[i], i) + cell(rows[i], i, 0) +
                "<td class=\"time\">" + seconds_text(record.seconds) + "</td><td class=\"tries\">" +
                tries_text(record) + "</td><td class=\"failure\">" + failure_html(record, false) +
                "</td></tr>\n";
    }
    return html + "</tbody></table></div>\n";
}

std::string run_heading(const RunResults& run, std::size_t index, bool baseline) {
    std::string html = "<th scope=\"col\" class=\"run\"" +
                       html_attribute("data-run", std::to_string(index)) +
                       flag_attribute("data-baseline", baseline) + ">";
    if (baseline) html += "<span class=\"run-baseline\">baseline</span>";
    html += "<span class=\"run-label\">" + html_text(run.label) + "</span>" +
            "<span class=\"run-platform\">" + html_text(run.platform) + "</span>" +
            "<span class=\"run-tool\">" + html_text(run.tool) + "</span>" +
            "<span class=\"run-suite\">suite " + html_text(run.suite()) + "</span>" +
            "<time class=\"run-date\"" + html_attribute("datetime", run.started_at) + ">" +
            html_text(run.started_at) + "</time>" + "<span class=\"run-counts\">" +
            html_text(count_words(run)) + "</span>";
    return html + "</th>";
}

std::string matrix_table(const std::vector<RunResults>& runs, const std::vector<PageRow>& rows,
                         bool first_is_baseline) {
    std::string html =
        "<div class=\"table-scroll\"><table id=\"results\" class=\"matrix\">\n<thead><tr>"
        "<th scope=\"col\">Test</th>";
    for (std::size_t r = 0; r < runs.size(); ++r) {
        html += run_heading(runs[r], r, first_is_baseline && r == 0);
    }
    html += "<th scope=\"col\">Passes</th></tr></thead>\n<tbody>\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        html += row_start(rows[i], i) + name_cell(rows[i], i);
        for (std::size_t r = 0; r < runs.size(); ++r) html += cell(rows[i], i, r);
        html +=
            "<td class=\"passes\"" + html_attribute("data-passes", std::to_string(rows[i].passes)) +
            html_attribute("data-runs", std::to_string(rows[i].held)) + ">passes in " +
            std::to_string(rows[i].passes) + " of " + std::to_string(rows[i].held) + "</td></tr>\n";
    }
    return html + "</tbody></table></div>\n";
}

/// "2 newly failing, 1 fixed", counted over every cell compared with the baseline.
std::string change_summary(const std::vector<RunResults>& runs, const std::vector<PageRow>& rows) {
    std::size_t newly_failing = 0;
    std::size_t fixed = 0;
    for (const PageRow& row : rows) {
        for (const Change change : row.changes) {
            newly_failing += change == Change::newly_failing ? 1 : 0;
            fixed += change == Change::fixed ? 1 : 0;
        }
    }
    return "<p id=\"change-summary\"" +
           html_attribute("data-newly-failing", std::to_string(newly_failing)) +
           html_attribute("data-fixed", std::to_string(fixed)) + ">" +
           std::to_string(newly_failing) + " newly failing, " + std::to_string(fixed) +
           " fixed</p>\n<p class=\"baseline-note\">" + "compared with the baseline, " +
           html_text(runs.front().label) + " (" + html_text(runs.front().started_at) + ")</p>\n";
}

constexpr std::string_view filter_nav =
    "<nav id=\"status-filter\" aria-label=\"Status filter\">Show: "
    "<a class=\"filter\" data-filter=\"failed\" href=\"?status=failed\">failed</a> "
    "<a class=\"filter\" data-filter=\"changed\" href=\"?status=changed\">changed</a> "
    "<a class=\"filter\" data-filter=\"all\" href=\"?status=all\">all</a></nav>\n";

}  // namespace

std::string html_page(const std::vector<RunResults>& runs, bool first_is_baseline) {
    const std::vector<PageRow> rows = page_rows(runs, first_is_baseline);
    const bool single = runs.size() == 1;
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\"" +
        html_attribute("content", PAGE_POLICY) +
        ">\n<meta name=\"color-scheme\" content=\"light dark\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<title>vorl-suite results</title>\n<style>" +
        std::string(PAGE_STYLE) + "</style>\n</head>\n<body" +
        html_attribute("data-view", single ? "single" : "matrix") +
        " data-filter=\"all\">\n<header>\n<h1>vorl-suite results</h1>\n";
    if (single) {
        html += run_summary(runs.front());
    } else {
        html += "<p id=\"run-count\">" + std::to_string(runs.size()) + " runs, " +
                std::to_string(rows.size()) + " tests</p>\n";
    }
    if (first_is_baseline && runs.size() > 1) html += change_summary(runs, rows);
    html += std::string(filter_nav) + "</header>\n<main>\n";
    html += single ? single_table(rows) : matrix_table(runs, rows, first_is_baseline);
    html += transcripts_html(runs, rows) + "</main>\n<script>" + std::string(PAGE_SCRIPT) +
            "</script>\n</body>\n</html>\n";
    return html;
}

}  // namespace report
