#include "report/compare.h"

#include <nlohmann/json.hpp>

#include "report/markdown_text.h"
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

Json run_json(const RunResults& run) {
    return Json{{"file", run.path},
                {"label", run.label},
                {"platform", run.platform},
                {"started_at", run.started_at},
                {"suite_version", run.suite_version},
                {"suite_revision", run.suite_revision}};
}

}  // namespace

std::size_t Comparison::count(Change change) const {
    std::size_t n = 0;
    for (const ComparedTest& test : tests) n += test.change == change ? 1 : 0;
    return n;
}

Comparison compare_runs(const RunResults& older, const RunResults& newer) {
    Comparison comparison{&older, &newer, {}};
    for (std::size_t i = 0; i < newer.tests.size(); ++i) {
        const std::size_t old_index = older.find(newer.tests[i].name);
        const TestRecord* old_record =
            old_index < older.tests.size() ? &older.records[old_index] : nullptr;
        comparison.tests.push_back(
            ComparedTest{newer.tests[i].name, Change::unjudged, old_record, &newer.records[i]});
    }
    for (std::size_t i = 0; i < older.tests.size(); ++i) {
        if (newer.find(older.tests[i].name) < newer.tests.size()) continue;
        comparison.tests.push_back(
            ComparedTest{older.tests[i].name, Change::unjudged, &older.records[i], nullptr});
    }
    for (ComparedTest& test : comparison.tests) {
        test.change = change_between(verdict_in(test.older), verdict_in(test.newer));
    }
    return comparison;
}

std::string change_counts(const Comparison& comparison) {
    std::string text;
    for (const Change change : report_order) {
        const std::size_t n = comparison.count(change);
        if (change == Change::unjudged && n == 0) continue;
        if (!text.empty()) text += ", ";
        text += std::to_string(n) + ' ' + std::string(change_words(change));
    }
    return text;
}

std::string comparison_text(const Comparison& comparison) {
    std::string text =
        "old: " + run_line(*comparison.older) + " (" + shown_text(comparison.older->path) +
        ")\nnew: " + run_line(*comparison.newer) + " (" + shown_text(comparison.newer->path) +
        ")\n" + change_counts(comparison) + "\n";
    for (const Change change : report_order) {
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
        "### vorl-suite: what changed\n\n| | Run | Platform | Started | Suite |\n"
        "|---|---|---|---|---|\n";
    for (const auto& [side, run] :
         {std::pair{"old", comparison.older}, std::pair{"new", comparison.newer}}) {
        text += std::string("| ") + side + " | " + markdown_text(run->label) + " | " +
                markdown_text(run->platform) + " | " + markdown_text(run->started_at) + " | " +
                markdown_text(run->suite()) + " |\n";
    }
    text += "\n" + change_counts(comparison) + "\n";
    for (const Change change : report_order) {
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
    for (const Change change : report_order) {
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
                        {"counts", std::move(counts)},
                        {"tests", std::move(tests)}};
    return document.dump(2, ' ', false, Json::error_handler_t::replace) + '\n';
}

}  // namespace report
