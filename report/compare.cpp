#include "report/compare.h"

#include <nlohmann/json.hpp>

#include "report/input_error.h"
#include "report/markdown_text.h"
#include "report/result_matrix.h"
#include "report/run_selection.h"
#include "report/shown_text.h"

namespace report {
namespace {

/// The comparison's JSON keeps its members in the order they are written.
using Json = nlohmann::ordered_json;

std::string status_in(const TestRecord* record) {
    return record != nullptr ? std::string(status_key(record->status)) : "absent";
}

/// The first line of why `record` failed, or empty when it did not.
std::string failure_line(const TestRecord* record) {
    if (record == nullptr || verdict_of(record->status) != Verdict::fail) return "";
    return record->message.empty() ? record->error : record->message;
}

bool shows_transition(Change change) {
    return change == Change::newly_failing || change == Change::fixed || change == Change::added ||
           change == Change::gone;
}

/// "LABEL, PLATFORM, started AT, suite VERSION (revision R)", shown safely.
std::string run_line(const RunResults& run) {
    return shown_text(run.label) + ", " + shown_text(run.platform) + ", started " +
           shown_text(run.started_at) + ", suite " + shown_text(run.suite());
}

Json counts_json(const RunCounts& counts) {
    return Json{{"passed", counts.passed},
                {"failed", counts.failed},
                {"ignored", counts.ignored},
                {"flaky", counts.flaky},
                {"failed_as_expected", counts.failed_as_expected},
                {"unexpectedly_passing", counts.unexpectedly_passing},
                {"not_run", counts.not_run},
                {"interrupted", counts.interrupted}};
}

Json run_json(const RunResults& run) {
    return Json{{"file", run.path},
                {"label", run.label},
                {"platform", run.platform},
                {"started_at", run.started_at},
                {"suite_version", run.suite_version},
                {"suite_revision", run.suite_revision},
                {"shard", Json{{"index", run.shard_index}, {"count", run.shard_count}}},
                {"counts", counts_json(run.counts())}};
}

}  // namespace

std::size_t Comparison::count(Change change) const {
    std::size_t n = 0;
    for (const ComparedTest& test : tests) n += test.change == change ? 1 : 0;
    return n;
}

std::vector<Change> Comparison::group_order() const {
    if (!selection_difference.empty()) {
        return {Change::gone,          Change::newly_failing, Change::fixed,
                Change::still_failing, Change::still_passing, Change::added,
                Change::unjudged};
    }
    return {Change::newly_failing, Change::fixed, Change::still_failing, Change::still_passing,
            Change::added,         Change::gone,  Change::unjudged};
}

Comparison compare_runs(const RunResults& older, const RunResults& newer,
                        bool allow_different_selection) {
    const std::string difference = selection_difference(older, newer);
    if (!difference.empty() && !allow_different_selection) {
        throw InputError(difference +
                         ": compare whole runs of one selection (join shards with merge first), "
                         "or give --allow-different-selection");
    }
    Comparison comparison{&older, &newer, {}, difference};
    for (const MatrixRow& row :
         result_matrix(std::vector<const RunResults*>{&older, &newer}).rows) {
        comparison.tests.push_back(ComparedTest{
            row.name, change_between(verdict_in(row.cells[0]), verdict_in(row.cells[1])),
            row.cells[0], row.cells[1]});
    }
    return comparison;
}

std::string change_counts(const Comparison& comparison) {
    std::string text;
    for (const Change change : comparison.group_order()) {
        const std::size_t n = comparison.count(change);
        if (change == Change::unjudged && n == 0) continue;
        if (!text.empty()) text += ", ";
        text += std::to_string(n) + ' ' + std::string(change_words(change));
    }
    return text;
}

std::string comparison_text(const Comparison& comparison) {
    std::string text;
    for (const auto& [side, run] :
         {std::pair{"old", comparison.older}, std::pair{"new", comparison.newer}}) {
        text += std::string(side) + ": " + run_line(*run) + " (" + shown_text(run->path) +
                ")\n     " + counts_words(run->counts()) + '\n';
    }
    if (!comparison.selection_difference.empty()) {
        text += "different selections: " + shown_text(comparison.selection_difference) + '\n';
    }
    text += change_counts(comparison) + "\n";
    for (const Change change : comparison.group_order()) {
        const std::size_t n = comparison.count(change);
        if (n == 0) continue;
        text += '\n' + std::string(change_words(change)) + " (" + std::to_string(n) + "):\n";
        for (const ComparedTest& test : comparison.tests) {
            if (test.change != change) continue;
            text += "  " + shown_text(test.name);
            if (shows_transition(change)) {
                text += ": " + status_in(test.older) + " -> " + status_in(test.newer);
            }
            if (const std::string why = failure_line(test.newer); !why.empty()) {
                text += ": " + first_line(why, 300);
            }
            text += '\n';
        }
    }
    return text;
}

std::string comparison_markdown(const Comparison& comparison) {
    std::string text =
        "### vorl-suite: what changed\n\n| | Run | Platform | Started | Suite | Tests |\n"
        "|---|---|---|---|---|---|\n";
    for (const auto& [side, run] :
         {std::pair{"old", comparison.older}, std::pair{"new", comparison.newer}}) {
        text += std::string("| ") + side + " | " + markdown_text(run->label) + " | " +
                markdown_text(run->platform) + " | " + markdown_text(run->started_at) + " | " +
                markdown_text(run->suite()) + " | " + counts_words(run->counts()) + " |\n";
    }
    if (!comparison.selection_difference.empty()) {
        text += "\nDifferent selections: " + markdown_text(comparison.selection_difference, 1000) +
                "\n";
    }
    text += "\n" + change_counts(comparison) + "\n";
    for (const Change change : comparison.group_order()) {
        const std::size_t n = comparison.count(change);
        if (n == 0) continue;
        std::string heading(change_words(change));
        heading[0] = static_cast<char>(heading[0] - 'a' + 'A');
        text += "\n#### " + heading + " (" + std::to_string(n) + ")\n\n";
        for (const ComparedTest& test : comparison.tests) {
            if (test.change != change) continue;
            text += "- **" + markdown_text(test.name) + "**";
            if (shows_transition(change)) {
                text += ": " + status_in(test.older) + " \u2192 " + status_in(test.newer);
            }
            if (const std::string why = failure_line(test.newer); !why.empty()) {
                text += ": " + markdown_text(why);
            }
            text += '\n';
        }
    }
    return text;
}

std::string comparison_json(const Comparison& comparison) {
    Json counts = Json::object();
    for (const Change change : comparison.group_order()) {
        counts[std::string(change_key(change))] = comparison.count(change);
    }
    Json tests = Json::array();
    for (const ComparedTest& test : comparison.tests) {
        Json entry{{"name", test.name},
                   {"change", change_key(test.change)},
                   {"old", status_in(test.older)},
                   {"new", status_in(test.newer)}};
        if (const std::string why = failure_line(test.newer); !why.empty()) entry["message"] = why;
        tests.push_back(std::move(entry));
    }
    const Json document{{"old", run_json(*comparison.older)},
                        {"new", run_json(*comparison.newer)},
                        {"selection_difference", comparison.selection_difference},
                        {"counts", std::move(counts)},
                        {"tests", std::move(tests)}};
    return document.dump(2, ' ', false, Json::error_handler_t::replace) + '\n';
}

}  // namespace report
