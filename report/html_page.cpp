#include "report/html_page.h"

#include "report/html_text.h"
#include "report/page_assets.h"
#include "report/page_rows.h"
#include "report/run_counts.h"
#include "report/shown_text.h"
#include "report/source_link.h"
#include "report/transcript_html.h"

namespace report {
namespace {

/// How many characters of a failure's first line a matrix cell shows.
constexpr std::size_t cell_message_characters = 60;

/// What the page is made of, read by every part.
struct Page {
    const std::vector<RunResults>& runs;
    const PageOptions& options;
    PageLayout layout;
};

std::string flag_attribute(std::string_view name, bool value) {
    return html_attribute(name, value ? "true" : "false");
}

/// "N passed, N failed, N ignored, ...": the suite's counts of the run.
std::string count_words(const RunResults& run) {
    return counts_words(run.counts(), ", ");
}

std::string tries_text(const TestRecord& record) {
    if (record.tries_allowed <= 1) return std::to_string(record.try_number);
    return std::to_string(record.try_number) + " of " + std::to_string(record.tries_allowed);
}

/// Why `record` failed, whole: its message, or why it was an error.
const std::string& failure_of(const TestRecord& record) {
    return record.message.empty() ? record.error : record.message;
}

/// The day a run started: "2026-11-03".
std::string day_of(const RunResults& run) {
    return run.started_at.substr(0, 10);
}

/// What a record says of a test's state over a history: a test keeps its state while this stays.
std::string_view state_of(const TestRecord* record) {
    if (record == nullptr) return "not in the run";
    if (fails_run(record->status)) return "failing";
    switch (verdict_of(record->status)) {
        case Verdict::pass:
            return "passing";
        case Verdict::fail:
            return "failing as expected";
        case Verdict::none:
            break;
    }
    return record->status == TestStatus::ignored ? "ignored" : "not run";
}

/// The history of test `test` over the runs of `column`: "failing since 2026-11-03 (run 3 of
/// 6)", and a strip of a mark per run, oldest first, each a link to its transcript.
std::string history_html(const Page& page, const PageRow& row, std::size_t test,
                         const PageColumn& column) {
    const std::size_t count = column.runs.size();
    const std::string_view state = state_of(row.cells[column.shown()]);
    std::size_t since = count;
    while (since > 1 && state_of(row.cells[column.runs[since - 2]]) == state) --since;
    const RunResults& since_run = page.runs[column.runs[since - 1]];
    std::string html = "<span class=\"since\">" + std::string(state) + " since " +
                       html_text(day_of(since_run)) + " (run " + std::to_string(since) + " of " +
                       std::to_string(count) + ")</span><span class=\"strip\">";
    for (const std::size_t r : column.runs) {
        const TestRecord* record = row.cells[r];
        const std::string title = page.runs[r].started_at + ": " +
                                  (record != nullptr ? std::string(status_key(record->status))
                                                     : std::string("not in this run"));
        if (record == nullptr) {
            html += "<span class=\"mark\" data-status=\"absent\"" + html_attribute("title", title) +
                    "></span>";
            continue;
        }
        html += "<a class=\"mark\"" + html_attribute("data-status", status_key(record->status)) +
                html_attribute("href", "#" + transcript_id(r, test)) +
                html_attribute("title", title) + "></a>";
    }
    return html + "</span>";
}

/// The outcome cell of test `row` (index `test`) in column `c`: the status of its shown run, a
/// link to the transcript; in a matrix, the first line of the failure and the test's history
/// over the column's runs.
std::string cell(const Page& page, const PageRow& row, std::size_t test, std::size_t c) {
    const PageColumn& column = page.layout.columns[c];
    const std::size_t run = column.shown();
    const bool matrix = page.runs.size() > 1;
    const TestRecord* record = row.cells[run];
    std::string html = "<td class=\"cell\"" + html_attribute("data-run", std::to_string(run));
    if (record == nullptr) {
        html +=
            " data-status=\"absent\" data-verdict=\"none\" data-change=\"none\">"
            "\u2014 not in this run";
    } else {
        const Change change = row.changes[c];
        const bool stands_out = change == Change::newly_failing || change == Change::fixed;
        const bool failing =
            fails_run(record->status) || verdict_of(record->status) == Verdict::fail;
        html += html_attribute("data-status", status_key(record->status)) +
                html_attribute("data-verdict", verdict_key(verdict_of(record->status))) +
                html_attribute("data-change", stands_out ? change_key(change) : "none");
        if (row.flaky_across[c]) html += " data-flaky-across=\"true\"";
        if (matrix && failing && !failure_of(*record).empty()) {
            html += html_attribute("title", failure_of(*record));
        }
        html += "><a" + html_attribute("href", "#" + transcript_id(run, test)) + ">" +
                html_text(status_label(record->status)) + "</a>";
        if (matrix && failing && !failure_of(*record).empty()) {
            html += "<span class=\"cell-message\">" +
                    html_text(first_line(failure_of(*record), cell_message_characters)) + "</span>";
        }
        if (stands_out) {
            html += "<span class=\"change-note\">" + html_text(change_words(change)) + "</span>";
        }
        if (row.flaky_across[c]) html += "<span class=\"flaky-note\">flaky across runs</span>";
    }
    if (column.runs.size() > 1) html += history_html(page, row, test, column);
    return html + "</td>";
}

/// The first cell of a row: the test's name, linking to its transcripts, where it is defined
/// (a link with --source-url), and its description.
std::string name_cell(const Page& page, const PageRow& row, std::size_t test) {
    std::string html = "<th scope=\"row\" class=\"test-name\"><a" +
                       html_attribute("href", "#" + test_section_id(test)) + "><code>" +
                       html_text(row.name) + "</code></a>";
    if (!row.file.empty()) {
        const std::string where = row.file + ":" + std::to_string(row.line);
        const std::string href = source_link(page.options.source_url, row.file, row.line);
        html += href.empty() ? "<span class=\"source\">" + html_text(where) + "</span>"
                             : "<a class=\"source\"" + html_attribute("href", href) + ">" +
                                   html_text(where) + "</a>";
    }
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
    item("Result", ending_words(run.ending, run.signal));
    item("Tests", count_words(run));
    item("Time", seconds_text(run.seconds));
    for (const std::string& warning : run.warnings) item("Warning", warning);
    return html + "</dl>\n";
}

std::string single_table(const Page& page) {
    std::string html =
        "<div class=\"table-scroll\"><table id=\"results\" class=\"single\">\n<thead><tr>"
        "<th scope=\"col\">Test</th><th scope=\"col\">Outcome</th><th scope=\"col\">Time</th>"
        "<th scope=\"col\">Tries</th><th scope=\"col\">Failure</th></tr></thead>\n<tbody>\n";
    const std::vector<PageRow>& rows = page.layout.rows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TestRecord& record = *rows[i].cells[0];
        html += row_start(rows[i], i) + name_cell(page, rows[i], i) + cell(page, rows[i], i, 0) +
                "<td class=\"time\">" + seconds_text(record.seconds) + "</td><td class=\"tries\">" +
                tries_text(record) + "</td><td class=\"failure\">" + failure_html(record, false) +
                "</td></tr>\n";
    }
    return html + "</tbody></table></div>\n";
}

/// A run in words for a title: "linux-x86_64, /usr/bin/vorl, suite 0.2.0, 2026-11-03T10:00Z".
std::string run_details(const RunResults& run) {
    return run.platform + ", " + run.tool + ", suite " + run.suite() + ", started " +
           run.started_at;
}

/// A column's header: its label and its shown run's counts; the rest of the run in its title
/// and in the section of runs.
std::string run_heading(const Page& page, const PageColumn& column) {
    const RunResults& run = page.runs[column.shown()];
    std::string title = run_details(run);
    if (column.runs.size() > 1) {
        title = "the newest of " + std::to_string(column.runs.size()) + " runs: " + title;
    }
    std::string html = "<th scope=\"col\" class=\"run\"" +
                       html_attribute("data-run", std::to_string(column.shown())) +
                       flag_attribute("data-baseline", column.baseline) +
                       html_attribute("title", title) + ">";
    if (column.baseline) html += "<span class=\"run-baseline\">baseline</span>";
    html += "<a class=\"run-label\"" +
            html_attribute("href", "#run-" + std::to_string(column.shown())) + ">" +
            html_text(run.label) + "</a>";
    if (column.runs.size() > 1) {
        html += "<span class=\"run-history\">" + std::to_string(column.runs.size()) +
                " runs, the newest " + html_text(day_of(run)) + "</span>";
    }
    html += "<span class=\"run-counts\">" + html_text(count_words(run)) + "</span>";
    return html + "</th>";
}

std::string matrix_table(const Page& page) {
    std::string html =
        "<div class=\"table-scroll matrix-scroll\"><table id=\"results\" class=\"matrix\">\n"
        "<thead><tr><th scope=\"col\" class=\"corner\">Test</th>";
    for (const PageColumn& column : page.layout.columns) html += run_heading(page, column);
    html += "<th scope=\"col\">Passes</th></tr></thead>\n<tbody>\n";
    const std::vector<PageRow>& rows = page.layout.rows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        html += row_start(rows[i], i) + name_cell(page, rows[i], i);
        for (std::size_t c = 0; c < page.layout.columns.size(); ++c) {
            html += cell(page, rows[i], i, c);
        }
        html +=
            "<td class=\"passes\"" + html_attribute("data-passes", std::to_string(rows[i].passes)) +
            html_attribute("data-runs", std::to_string(rows[i].held)) + ">passes in " +
            std::to_string(rows[i].passes) + " of " + std::to_string(rows[i].held) + "</td></tr>\n";
    }
    return html + "</tbody></table></div>\n";
}

/// Every run of a matrix in full, one a row, in the page's order.
std::string runs_section(const Page& page) {
    std::string html =
        "<section id=\"runs\">\n<h2>Runs</h2>\n<div class=\"table-scroll\"><table class=\"runs\">"
        "<thead><tr><th scope=\"col\">Run</th><th scope=\"col\">Started</th>"
        "<th scope=\"col\">Result</th><th scope=\"col\">Tests</th><th scope=\"col\">Platform</th>"
        "<th scope=\"col\">Tool</th><th scope=\"col\">Suite</th><th scope=\"col\">Time</th>"
        "</tr></thead>\n<tbody>\n";
    for (std::size_t r = 0; r < page.runs.size(); ++r) {
        const RunResults& run = page.runs[r];
        html += "<tr class=\"run-row\"" + html_attribute("id", "run-" + std::to_string(r)) +
                html_attribute("data-run", std::to_string(r)) + "><td>" + html_text(run.label) +
                "</td><td><time" + html_attribute("datetime", run.started_at) + ">" +
                html_text(run.started_at) + "</time></td><td>" +
                html_text(ending_words(run.ending, run.signal)) + "</td><td>" +
                html_text(count_words(run)) + "</td><td>" + html_text(run.platform) + "</td><td>" +
                html_text(run.tool) + "</td><td>" + html_text(run.suite()) + "</td><td>" +
                seconds_text(run.seconds) + "</td></tr>\n";
    }
    return html + "</tbody></table></div>\n</section>\n";
}

std::string plural(std::size_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + ' ' + std::string(n == 1 ? one : many);
}

/// How many of the runs a test fails in the list of failures names.
constexpr std::size_t failure_runs_named = 5;

/// Each test that fails a run once, with the runs it fails in (each a link to the transcript)
/// and the first line of its first failure's message.
std::string failures_section(const Page& page) {
    std::string items;
    std::size_t count = 0;
    const std::vector<PageRow>& rows = page.layout.rows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].failed) continue;
        ++count;
        std::string runs;
        std::size_t failing_runs = 0;
        const TestRecord* first_failure = nullptr;
        for (const PageColumn& column : page.layout.columns) {
            const TestRecord* record = rows[i].cells[column.shown()];
            if (record == nullptr || !fails_run(record->status)) continue;
            if (first_failure == nullptr) first_failure = record;
            // A test that fails in many runs names the first few: the matrix shows the rest.
            if (++failing_runs > failure_runs_named) continue;
            runs += std::string(runs.empty() ? "" : ", ") + "<a" +
                    html_attribute("href", "#" + transcript_id(column.shown(), i)) + ">" +
                    html_text(page.runs.size() > 1 ? page.runs[column.shown()].label
                                                   : std::string(status_label(record->status))) +
                    "</a>";
        }
        if (failing_runs > failure_runs_named) {
            runs += " and " + std::to_string(failing_runs - failure_runs_named) + " more";
        }
        items += "<li" + html_attribute("data-test", rows[i].name) + "><a" +
                 html_attribute("href", "#" + test_section_id(i)) + "><code>" +
                 html_text(rows[i].name) + "</code></a> ";
        if (page.runs.size() > 1) {
            items += "fails in " + plural(failing_runs, "run", "runs") + ": ";
        }
        items += runs;
        if (first_failure != nullptr && !failure_of(*first_failure).empty()) {
            items += ": <span class=\"message\">" +
                     html_text(first_line(failure_of(*first_failure), 160)) + "</span>";
        }
        items += "</li>\n";
    }
    if (count == 0) return "";
    return "<section id=\"failures\">\n<h2>Failures (" + std::to_string(count) +
           (count == 1 ? " test" : " tests") + ")</h2>\n<ul>\n" + items + "</ul>\n</section>\n";
}

/// "9 newly failing results in 4 tests, 1 fixed result in 1 test", counted over every column
/// compared with the baseline.
std::string change_summary(const Page& page) {
    std::size_t newly_failing = 0;
    std::size_t fixed = 0;
    std::size_t failing_tests = 0;
    std::size_t fixed_tests = 0;
    for (const PageRow& row : page.layout.rows) {
        std::size_t row_failing = 0;
        std::size_t row_fixed = 0;
        for (const Change change : row.changes) {
            row_failing += change == Change::newly_failing ? 1 : 0;
            row_fixed += change == Change::fixed ? 1 : 0;
        }
        newly_failing += row_failing;
        fixed += row_fixed;
        failing_tests += row_failing > 0 ? 1 : 0;
        fixed_tests += row_fixed > 0 ? 1 : 0;
    }
    const RunResults& baseline = page.runs.front();
    return "<p id=\"change-summary\"" +
           html_attribute("data-newly-failing", std::to_string(newly_failing)) +
           html_attribute("data-fixed", std::to_string(fixed)) +
           html_attribute("data-newly-failing-tests", std::to_string(failing_tests)) +
           html_attribute("data-fixed-tests", std::to_string(fixed_tests)) + ">" +
           plural(newly_failing, "newly failing result", "newly failing results") + " in " +
           plural(failing_tests, "test", "tests") + ", " +
           plural(fixed, "fixed result", "fixed results") + " in " +
           plural(fixed_tests, "test", "tests") + "</p>\n<p class=\"baseline-note\">" +
           "compared with the baseline, " + html_text(baseline.label) + " (" +
           html_text(baseline.started_at) + ")</p>\n";
}

std::string filter_nav(bool with_changed) {
    return std::string(
               "<nav id=\"status-filter\" aria-label=\"Status filter\">Show: "
               "<a class=\"filter\" data-filter=\"failed\" href=\"?status=failed\">failed</a> ") +
           (with_changed ? "<a class=\"filter\" data-filter=\"changed\" "
                           "href=\"?status=changed\">changed</a> "
                         : "") +
           "<a class=\"filter\" data-filter=\"all\" href=\"?status=all\">all</a></nav>\n";
}

/// What the labels of `runs` share from their start, cut back to whole words: "vorl" of
/// "vorl 1.4 (main)" and "vorl 1.5-rc1 (branch)".
std::string common_label(const std::vector<RunResults>& runs) {
    std::size_t n = runs.front().label.size();
    for (const RunResults& run : runs) {
        std::size_t same = 0;
        while (same < n && same < run.label.size() && run.label[same] == runs.front().label[same]) {
            ++same;
        }
        n = same;
    }
    std::string common = runs.front().label.substr(0, n);
    for (const RunResults& run : runs) {
        if (n < run.label.size() && run.label[n] != ' ') {
            // Cut inside a word: keep only the words before it.
            const std::size_t space = common.rfind(' ');
            common.resize(space == std::string::npos ? 0 : space);
            break;
        }
    }
    while (!common.empty() &&
           std::string_view(" (-,:").find(common.back()) != std::string_view::npos) {
        common.pop_back();
    }
    return common;
}

/// The page's title, which names the run in a browser's tabs and history.
std::string page_title(const std::vector<RunResults>& runs) {
    if (runs.size() == 1) {
        return runs.front().label + ": " + ending_words(runs.front().ending, runs.front().signal) +
               " \u2014 vorl-suite results";
    }
    const std::string common = common_label(runs);
    return std::to_string(runs.size()) + " runs" + (common.empty() ? "" : ": " + common) +
           " \u2014 vorl-suite results";
}

/// The rules that only this page needs: under ?status=failed, the columns in which nothing
/// fails go, but for the baseline.
std::string page_rules(const Page& page) {
    std::string rules;
    for (const PageColumn& column : page.layout.columns) {
        bool fails = false;
        for (const PageRow& row : page.layout.rows) {
            const TestRecord* record = row.cells[column.shown()];
            fails = fails || (record != nullptr && fails_run(record->status));
        }
        // The baseline stays: it is what the cells that stand out are compared with.
        if (fails || column.baseline || page.runs.size() == 1) continue;
        rules += "body[data-filter=\"failed\"] #results [data-run=\"" +
                 std::to_string(column.shown()) + "\"]";
        rules += " { display: none; }\n";
    }
    return rules;
}

}  // namespace

std::string html_page(const std::vector<RunResults>& runs, const PageOptions& options) {
    const Page page{runs, options, page_layout(runs, options.first_is_baseline)};
    const bool single = runs.size() == 1;
    const bool baseline = options.first_is_baseline && !single;
    bool any_failed = false;
    bool any_changed = false;
    for (const PageRow& row : page.layout.rows) {
        any_failed = any_failed || row.failed;
        any_changed = any_changed || row.changed;
    }
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\"" +
        html_attribute("content", PAGE_POLICY) +
        ">\n<meta name=\"color-scheme\" content=\"light dark\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<title>" +
        html_text(page_title(runs)) + "</title>\n<style>" + std::string(PAGE_STYLE) +
        page_rules(page) + "</style>\n</head>\n<body" +
        html_attribute("data-view", single ? "single" : "matrix") + " data-filter=\"all\"" +
        (any_failed ? "" : " data-none-failed") + (any_changed ? "" : " data-none-changed") +
        ">\n<header>\n<h1>vorl-suite results</h1>\n";
    if (single) {
        html += run_summary(runs.front());
    } else {
        html += "<p id=\"run-count\">" + std::to_string(runs.size()) + " runs, " +
                std::to_string(page.layout.rows.size()) + " tests</p>\n";
    }
    if (baseline) html += change_summary(page);
    html += filter_nav(baseline) + "</header>\n<main>\n" + failures_section(page);
    if (!any_failed) html += "<p class=\"no-match\" data-for=\"failed\">No failed tests.</p>\n";
    if (baseline && !any_changed) {
        html += "<p class=\"no-match\" data-for=\"changed\">No changed tests.</p>\n";
    }
    html += single ? single_table(page) : matrix_table(page) + runs_section(page);
    html += transcripts_html(runs, page.layout.rows) + "</main>\n<script>" +
            std::string(PAGE_SCRIPT) + "</script>\n</body>\n</html>\n";
    return html;
}

}  // namespace report
