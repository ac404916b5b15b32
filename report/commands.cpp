#include "report/commands.h"

#include <string>
#include <utility>
#include <vector>

#include "report/compare.h"
#include "report/html_page.h"
#include "report/junit_document.h"
#include "report/merge.h"
#include "report/output_file.h"
#include "report/page_rows.h"
#include "report/results_reader.h"
#include "report/summary.h"

namespace report {
namespace {

std::vector<RunResults> read_all(const std::vector<std::string>& paths) {
    std::vector<RunResults> runs;
    runs.reserve(paths.size());
    for (const std::string& path : paths) runs.push_back(read_results(path));
    return runs;
}

int html(const Request& request) {
    std::vector<RunResults> runs;
    if (!request.baseline.empty()) runs.push_back(read_results(request.baseline));
    for (RunResults& run : read_all(request.files)) runs.push_back(std::move(run));
    runs = join_shards(std::move(runs));
    // Runs of one label are one tool's history, in the order they started; a baseline given
    // stays first.
    order_for_page(runs, !request.baseline.empty());
    const bool first_is_baseline = !request.baseline.empty() || runs.size() == 2;
    write_output(request.output,
                 html_page(runs, PageOptions{first_is_baseline, request.source_url}));
    return 0;
}

int merge(const Request& request) {
    std::vector<RunResults> shards;
    shards.reserve(request.files.size());
    std::vector<ResultsLines> lines(request.files.size());
    for (std::size_t i = 0; i < request.files.size(); ++i) {
        shards.push_back(read_results(request.files[i], lines[i]));
    }
    const RunResults merged = merge_shards(shards);
    // Both texts are made before either is written: a refusal writes nothing.
    const std::string results = merged_results_text(shards, std::move(lines), merged);
    const std::string junit = request.junit.empty() ? "" : junit_document(merged);
    write_output(request.output, results);
    if (!request.junit.empty()) write_output(request.junit, junit);
    return 0;
}

int compare(const Request& request) {
    const RunResults older = read_results(request.files[0]);
    const RunResults newer = read_results(request.files[1]);
    const Comparison comparison = compare_runs(older, newer, request.allow_different_selection);
    switch (request.format) {
        case CompareFormat::text:
            write_output(request.output, comparison_text(comparison));
            break;
        case CompareFormat::markdown:
            write_output(request.output, comparison_markdown(comparison));
            break;
        case CompareFormat::json:
            write_output(request.output, comparison_json(comparison));
            break;
    }
    return comparison.count(Change::newly_failing) > 0 ? 1 : 0;
}

int summary(const Request& request) {
    write_output(request.output, summary_markdown(read_all(request.files)));
    return 0;
}

}  // namespace

int run_command(const Request& request) {
    switch (request.command) {
        case Command::html:
            return html(request);
        case Command::merge:
            return merge(request);
        case Command::compare:
            return compare(request);
        case Command::summary:
            return summary(request);
    }
    return 2;
}

}  // namespace report
