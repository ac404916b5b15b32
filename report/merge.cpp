#include "report/merge.h"

#include <algorithm>
#include <map>

#include "report/input_error.h"
#include "report/run_selection.h"

namespace report {
namespace {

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
                         filters_text(first) + " and " + filters_text(other) + ")");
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

/// The names of the selection that belong to shard `index` of `count`: the i-th selected test
/// belongs to shard i mod count (1-based here).
std::vector<std::string> share_of(const std::vector<std::string>& selection, unsigned index,
                                  unsigned count) {
    std::vector<std::string> share;
    for (std::size_t i = 0; i < selection.size(); ++i) {
        if (i % count == index - 1) share.push_back(selection[i]);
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
constexpr const char* summed_counts[] = {
    "passed", "failed", "ignored", "measured", "flaky", "expected_failures", "unexpectedly_passing",
    "not_run"};

Json merged_end(const std::vector<RunResults>& shards, const RunResults& merged) {
    const RunResults& first = shards.front();
    bool passed = true;
    Json end;
    end["type"] = "suite";
    end["event"] = "ok";
    for (const char* name : summed_counts) {
        std::size_t sum = 0;
        for (const RunResults& shard : shards) sum += shard.end.value(name, std::size_t{0});
        end[name] = sum;
    }
    for (const RunResults& shard : shards) passed = passed && shard.ending == "ok";
    end["event"] = passed ? "ok" : "failed";
    // Every shard left out the rest of the registry as well as the other shards' tests.
    const std::size_t registry_size =
        first.end.value("filtered_out", std::size_t{0}) + first.tests.size();
    end["filtered_out"] = registry_size - std::min(registry_size, merged.tests.size());
    end["exec_time"] = merged.seconds;
    if (!merged.warnings.empty()) end["warnings"] = merged.warnings;
    return end;
}

}  // namespace

RunResults merge_shards(const std::vector<RunResults>& shards) {
    if (shards.empty()) throw InputError("merge needs the shard files of a run");
    for (const RunResults& shard : shards) {
        if (shard.ending == "interrupted") {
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
    merged.started_at = first.started_at;
    Json tests = Json::array();
    Json merged_from = Json::array();
    std::vector<const RunResults*> by_index(first.shard_count);
    for (const RunResults& shard : shards) by_index[shard.shard_index - 1] = &shard;
    for (const RunResults* shard : by_index) {
        merged.started_at = std::min(merged.started_at, shard->started_at);
        merged.seconds = std::max(merged.seconds, shard->seconds);
        merged.warnings.insert(merged.warnings.end(), shard->warnings.begin(),
                               shard->warnings.end());
        merged_from.push_back(Json{{"index", shard->shard_index},
                                   {"count", shard->shard_count},
                                   {"started_at", shard->started_at}});
    }
    // The i-th selected test is in shard i mod N, at place i / N among its tests.
    for (std::size_t i = 0; i < merged.selection.size(); ++i) {
        const RunResults& shard = *by_index[i % first.shard_count];
        const std::size_t place = i / first.shard_count;
        merged.tests.push_back(shard.tests[place]);
        merged.records.push_back(shard.records[place]);
        tests.push_back(shard.start["tests"][place]);
    }
    merged.ending = "ok";
    for (const RunResults& shard : shards) {
        if (shard.ending != "ok") merged.ending = "failed";
    }

    merged.start = first.start;
    merged.start.erase("shuffle_seed");
    merged.start["test_count"] = merged.tests.size();
    merged.start["started_at"] = merged.started_at;
    merged.start["shard"] = Json{{"index", 1}, {"count", 1}};
    merged.start["tests"] = std::move(tests);
    merged.start["merged_from"] = std::move(merged_from);
    merged.end = merged_end(shards, merged);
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

std::string results_text(const RunResults& run) {
    std::string text = run.start.dump() + '\n';
    for (const TestRecord& record : run.records) {
        for (const Json& event : record.events) text += event.dump() + '\n';
    }
    return text + run.end.dump() + '\n';
}

}  // namespace report
