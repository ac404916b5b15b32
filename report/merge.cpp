#include "report/merge.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "report/input_error.h"
#include "runner/core/shard_rule.h"
#include "runner/report/results_members.h"

namespace report {
namespace {

namespace results = runner::results;

/// JSON whose members keep the order they were written in, as results files are written.
using Json = nlohmann::ordered_json;

std::string shard_text(const RunResults& run) {
    return std::to_string(run.shard_index) + "/" + std::to_string(run.shard_count);
}

/// Refuses `other` unless it says what `first` says of the run as a whole.
void check_same_run(const RunResults& first, const RunResults& other) {
    const std::string both = first.path + " and " + other.path;
    if (other.shard_count != first.shard_count) {
        throw InputError(both + " split the run differently: they are shards " + shard_text(first) +
                         " and " + shard_text(other));
    }
    if (other.suite_version != first.suite_version ||
        other.suite_revision != first.suite_revision) {
        throw InputError(both + " were made by different suite revisions: " + first.suite() +
                         " and " + other.suite());
    }
    if (other.selection != first.selection) {
        throw InputError(both + " were cut from different selections of tests (filters " +
                         first.filters.text() + " and " + other.filters.text() + ")");
    }
    if (other.label != first.label) {
        throw InputError(both + " are not shards of one run: their labels differ (" + first.label +
                         " and " + other.label + ")");
    }
    if (other.platform != first.platform) {
        throw InputError(both + " are not shards of one run: they ran on " + first.platform +
                         " and " + other.platform);
    }
}

/// The names of the selection that belong to shard `index` of `count` (see runner::shard_of).
std::vector<std::string> share_of(const std::vector<std::string>& selection, unsigned index,
                                  unsigned count) {
    std::vector<std::string> share;
    for (std::size_t i = 0; i < selection.size(); ++i) {
        if (runner::shard_of(i, count) == index) share.push_back(selection[i]);
    }
    return share;
}

/// Refuses shards that are not each shard of the split exactly once, each with its own part.
void check_complete(const std::vector<RunResults>& shards) {
    std::map<unsigned, const RunResults*> by_index;
    std::map<std::string, const RunResults*> by_test;
    for (const RunResults& shard : shards) {
        const auto [known, added] = by_index.try_emplace(shard.shard_index, &shard);
        if (!added) {
            throw InputError(known->second->path + " and " + shard.path + " are both shard " +
                             shard_text(shard));
        }
    }
    for (const RunResults& shard : shards) {
        for (const TestInfo& test : shard.tests) {
            const auto [known, added] = by_test.try_emplace(test.name, &shard);
            if (!added) {
                throw InputError(test.name + " appears in both " + known->second->path + " and " +
                                 shard.path);
            }
        }
    }
    const RunResults& first = shards.front();
    for (const RunResults& shard : shards) {
        std::vector<std::string> names;
        names.reserve(shard.tests.size());
        for (const TestInfo& test : shard.tests) names.push_back(test.name);
        if (names != share_of(first.selection, shard.shard_index, shard.shard_count)) {
            throw InputError(shard.path + " is shard " + shard_text(shard) +
                             ", but its tests are not that shard's part of the selection");
        }
    }
    std::string missing;
    std::string given;
    for (unsigned index = 1; index <= first.shard_count; ++index) {
        const auto found = by_index.find(index);
        if (found == by_index.end()) {
            missing += (missing.empty() ? "" : ", ") + std::to_string(index);
        } else {
            given += (given.empty() ? "" : ", ") + shard_text(*found->second) + " in " +
                     found->second->path;
        }
    }
    if (!missing.empty()) {
        throw InputError("shard " + missing + " of " + std::to_string(first.shard_count) +
                         " is missing: the files given hold " + given);
    }
}

/// The members of a run's end that count tests: the merged run's are the shards' sums.
constexpr const char* summed_counts[] = {results::passed,
                                         results::failed,
                                         results::ignored,
                                         results::measured,
                                         results::flaky,
                                         results::expected_failures,
                                         results::unexpectedly_passing,
                                         results::not_run};

/// The shards in the order of their index.
std::vector<std::size_t> index_order(const std::vector<RunResults>& shards) {
    std::vector<std::size_t> order(shards.size());
    for (std::size_t i = 0; i < shards.size(); ++i) order[shards[i].shard_index - 1] = i;
    return order;
}

Json parsed(const std::string& line, const RunResults& shard) {
    Json event = Json::parse(line, nullptr, false);
    // The reader read the same line: only a file changed since could fail here.
    if (!event.is_object()) throw InputError(shard.path + " changed while it was read");
    return event;
}

Json merged_end(const std::vector<Json>& ends, const RunResults& merged, std::size_t selected) {
    Json end;
    end[results::type] = results::suite;
    end[results::event] = ending_key(merged.ending);
    for (const char* name : summed_counts) {
        std::size_t sum = 0;
        for (const Json& shard_end : ends) sum += shard_end.value(name, std::size_t{0});
        end[name] = sum;
    }
    // Every shard left out the rest of the registry as well as the other shards' tests.
    const std::size_t registry_size =
        ends.front().value(results::filtered_out, std::size_t{0}) + selected;
    end[results::filtered_out] = registry_size - std::min(registry_size, merged.tests.size());
    end[results::exec_time] = merged.seconds;
    if (!merged.warnings.empty()) end[results::warnings] = merged.warnings;
    return end;
}

}  // namespace

RunResults merge_shards(const std::vector<RunResults>& shards) {
    if (shards.empty()) throw InputError("merge needs the shard files of a run");
    for (const RunResults& shard : shards) {
        if (shard.ending == RunEnding::interrupted) {
            throw InputError(shard.path + ": the run was interrupted, so shard " +
                             shard_text(shard) + " is not complete: run it again");
        }
    }
    const RunResults& first = shards.front();
    for (const RunResults& shard : shards) check_same_run(first, shard);
    check_complete(shards);

    RunResults merged;
    merged.format = first.format;
    merged.label = first.label;
    merged.platform = first.platform;
    merged.tool = first.tool;
    merged.suite_version = first.suite_version;
    merged.suite_revision = first.suite_revision;
    merged.selection = first.selection;
    merged.filters = first.filters;
    merged.started_at = first.started_at;
    const std::vector<std::size_t> order = index_order(shards);
    for (const std::size_t index : order) {
        const RunResults& shard = shards[index];
        merged.started_at = std::min(merged.started_at, shard.started_at);
        merged.seconds = std::max(merged.seconds, shard.seconds);
        merged.warnings.insert(merged.warnings.end(), shard.warnings.begin(), shard.warnings.end());
        if (shard.ending != RunEnding::ok) merged.ending = RunEnding::failed;
    }
    for (std::size_t i = 0; i < merged.selection.size(); ++i) {
        const RunResults& shard = shards[order[runner::shard_of(i, first.shard_count) - 1]];
        const std::size_t place = runner::place_in_shard(i, first.shard_count);
        merged.tests.push_back(shard.tests[place]);
        merged.records.push_back(shard.records[place]);
    }
    return merged;
}

std::vector<RunResults> join_shards(std::vector<RunResults> runs) {
    // The shards of each run, by the run's first shard's place among `runs`.
    std::map<std::size_t, std::vector<RunResults>> shards_at;
    std::map<std::string, std::size_t> place_of;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (runs[i].shard_count <= 1) continue;
        std::string key = runs[i].label + '\n' + runs[i].suite() + '\n';
        for (const std::string& name : runs[i].selection) key += name + '\n';
        const std::size_t place = place_of.try_emplace(std::move(key), i).first->second;
        shards_at[place].push_back(std::move(runs[i]));
    }
    std::vector<RunResults> joined;
    joined.reserve(runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (const auto shards = shards_at.find(i); shards != shards_at.end()) {
            std::string paths;
            for (const RunResults& shard : shards->second) {
                paths += (paths.empty() ? "" : " + ") + shard.path;
            }
            joined.push_back(merge_shards(shards->second));
            joined.back().path = std::move(paths);
        } else if (runs[i].shard_count <= 1) {
            joined.push_back(std::move(runs[i]));
        }
    }
    return joined;
}

std::string merged_results_text(const std::vector<RunResults>& shards,
                                std::vector<ResultsLines> lines, const RunResults& merged) {
    const std::vector<std::size_t> order = index_order(shards);
    std::vector<Json> starts;
    std::vector<Json> ends;
    Json merged_from = Json::array();
    for (const std::size_t index : order) {
        starts.push_back(parsed(lines[index].start, shards[index]));
        ends.push_back(parsed(lines[index].end, shards[index]));
        merged_from.push_back(Json{{results::shard_index, shards[index].shard_index},
                                   {results::shard_count, shards[index].shard_count},
                                   {results::started_at, shards[index].started_at}});
    }
    const auto count = static_cast<unsigned>(shards.size());
    Json tests = Json::array();
    for (std::size_t i = 0; i < merged.selection.size(); ++i) {
        tests.push_back(std::move(starts[runner::shard_of(i, count) - 1][results::tests]
                                        [runner::place_in_shard(i, count)]));
    }
    Json start = std::move(starts.front());
    const std::size_t selected = shards[order.front()].tests.size();
    start.erase(results::shuffle_seed);
    start[results::test_count] = merged.tests.size();
    start[results::started_at] = merged.started_at;
    start[results::shard] = Json{{results::shard_index, 1}, {results::shard_count, 1}};
    start[results::tests] = std::move(tests);
    start[results::merged_from] = std::move(merged_from);

    std::string text = start.dump() + '\n';
    std::size_t size = text.size() + lines.front().end.size() + 1;
    for (const ResultsLines& shard_lines : lines) {
        for (const std::vector<std::string>& events : shard_lines.events) {
            for (const std::string& event : events) size += event.size() + 1;
        }
    }
    text.reserve(size);
    // Each test's events go out as the shard wrote them, byte for byte: nothing of a merged
    // run is cut or written anew.
    for (std::size_t i = 0; i < merged.selection.size(); ++i) {
        ResultsLines& shard_lines = lines[order[runner::shard_of(i, count) - 1]];
        for (std::string& event : shard_lines.events[runner::place_in_shard(i, count)]) {
            text += event;
            text += '\n';
            // Let go of each line once it is copied: a merge holds its input once, not twice.
            std::string().swap(event);
        }
    }
    text += merged_end(ends, merged, selected).dump();
    text += '\n';
    return text;
}

}  // namespace report
