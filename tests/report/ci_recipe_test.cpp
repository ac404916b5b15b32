// The CI recipes of docs/ci, run here: each recipe's shard commands, taken from the file, run the
// real suite against the reference tool, one shard a process in a folder of its own, as the
// recipe's jobs would on separate machines; its report commands merge the shards into what one
// unsharded run gives (the same tests, the same verdicts) and write the page and the summary;
// with one shard's file gone they fail, naming the shard that is missing.

#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/report/report_runs.h"

namespace {

using report_tests::replaced;

using report_tests::Folder;
using report_tests::Json;

/// Commands of a recipe's job, and the variables its CI engine would have set for them.
struct Commands {
    std::string script;
    process::EnvChanges env;
};

/// A recipe, and where in it the commands are that run the suite's shards and the report.
struct Recipe {
    const char* file;
    /// The recipe's name for the Linux platform, in its files' names.
    const char* platform;
    int (*shards)(const YAML::Node& recipe);
    /// The commands of shard `index` (from 1) of `count` on Linux.
    Commands (*shard)(const YAML::Node& recipe, int index, int count);
    Commands (*report)(const YAML::Node& recipe);
};

/// The `run` text of the step of `job` whose name begins with `name`.
std::string step_named(const YAML::Node& recipe, const char* job, const std::string& name) {
    for (const YAML::Node& step : recipe["jobs"][job]["steps"]) {
        if (step["name"] && step["name"].as<std::string>().starts_with(name)) {
            return step["run"].as<std::string>();
        }
    }
    ADD_FAILURE() << "the job " << job << " has no step named " << name;
    return "false";
}

/// The lines of a GitLab job's `script`, as its runner runs them: one after the other.
std::string script_of(const YAML::Node& job) {
    std::string script;
    for (const YAML::Node& line : job["script"]) script += line.as<std::string>() + '\n';
    return script;
}

const Recipe recipes[] = {
    {"github-actions.yml", "ubuntu-24.04",
     [](const YAML::Node& recipe) {
         return static_cast<int>(recipe["jobs"]["suite"]["strategy"]["matrix"]["shard"].size());
     },
     [](const YAML::Node& recipe, int index, int) {
         std::string script = step_named(recipe, "suite", "Run shard");
         script = replaced(script, "${{ matrix.shard }}", std::to_string(index));
         script = replaced(script, "${{ matrix.os }}", "ubuntu-24.04");
         return Commands{script, {{"GITHUB_SHA", "0123abcdef"}}};
     },
     [](const YAML::Node& recipe) {
         return Commands{step_named(recipe, "report", "Merge the shards"),
                         {{"PLATFORMS", "ubuntu-24.04"}, {"GITHUB_STEP_SUMMARY", "summary.md"}}};
     }},
    {"gitlab-ci.yml", "linux",
     [](const YAML::Node& recipe) { return recipe[".shard"]["parallel"].as<int>(); },
     [](const YAML::Node& recipe, int index, int count) {
         return Commands{
             script_of(recipe[".shard"]),
             {{"CI_NODE_INDEX", std::to_string(index)},
              {"CI_NODE_TOTAL", std::to_string(count)},
              {"PLATFORM", recipe["suite-linux"]["variables"]["PLATFORM"].as<std::string>()},
              {"CI_COMMIT_SHORT_SHA", "0123abc"}}};
     },
     [](const YAML::Node& recipe) {
         return Commands{script_of(recipe["report"]), {{"PLATFORMS", "linux"}}};
     }},
};

/// Runs `commands` in `folder` from a file, with bash as both CI engines do (-e, pipefail), with
/// the suite, the reference tool and vorl-suite-report of this tree where the recipes' build steps
/// leave them.
report_tests::Ran run_commands(const Folder& folder, Commands commands) {
    EXPECT_EQ(commands.script.find("${{"), std::string::npos)
        << "an expression the test does not give a value:\n"
        << commands.script;
    commands.env.insert(
        commands.env.end(),
        {{"VORL_SUITE", SUITE}, {"VORL_EXE", VORL_TOOL}, {"VORL_SUITE_REPORT", REPORT}});
    folder.write("step.sh", commands.script);
    return report_tests::run_in(folder, "/bin/bash",
                                {"--noprofile", "--norc", "-e", "-o", "pipefail", "step.sh"},
                                commands.env);
}

// Each recipe's shards, run apart and merged by its report commands, make the run that one
// unsharded run makes; the page and the summary are written; without one shard the report
// fails and names it, on standard error and in the summary.
TEST(CiRecipes, ShardsRunApartMergeIntoTheWholeRun) {
    const Folder whole;
    ASSERT_EQ(report_tests::suite(whole, {"--json", "whole.json", "-q"}).exit_code, 0);
    const std::vector<Json> unsharded = report_tests::events_of(whole.read("whole.json"));

    for (const Recipe& recipe : recipes) {
        SCOPED_TRACE(recipe.file);
        const YAML::Node yaml = YAML::LoadFile(std::string(PROJECT_ROOT "/docs/ci/") + recipe.file);
        const int count = recipe.shards(yaml);
        ASSERT_GE(count, 2);

        const Folder report;
        std::filesystem::create_directory(report.file("results"));
        for (int index = 1; index <= count; ++index) {
            const Folder machine;
            const report_tests::Ran shard = run_commands(machine, recipe.shard(yaml, index, count));
            ASSERT_EQ(shard.exit_code, 0) << shard.out << shard.err;
            // What the recipe uploads from each shard job and downloads into one folder.
            for (const auto& file : std::filesystem::directory_iterator(machine.file("results"))) {
                std::filesystem::copy(file.path(), report.file("results"));
            }
        }
        ASSERT_EQ(std::distance(std::filesystem::directory_iterator(report.file("results")),
                                std::filesystem::directory_iterator()),
                  2 * count)
            << "a results file and a JUnit report per shard";

        const report_tests::Ran merged = run_commands(report, recipe.report(yaml));
        ASSERT_EQ(merged.exit_code, 0) << merged.out << merged.err;
        const std::vector<Json> joined =
            report_tests::events_of(report.read(std::string(recipe.platform) + ".json"));
        ASSERT_FALSE(joined.empty());
        EXPECT_EQ(joined.front()["tests"], unsharded.front()["tests"]);
        EXPECT_EQ(joined.front()["merged_from"].size(), static_cast<std::size_t>(count));
        EXPECT_EQ(joined.front()["label"].get<std::string>().find("vorl 0123abc on "), 0u);
        EXPECT_EQ(report_tests::verdicts_of(joined), report_tests::verdicts_of(unsharded));
        EXPECT_NE(report.read("results.html").find("class=\"test-row\""), std::string::npos);
        EXPECT_NE(report.read("summary.md").find("| ok | 22 passed; 0 failed; 0 ignored |"),
                  std::string::npos)
            << report.read("summary.md");

        std::filesystem::remove(report.file("results/" + std::string(recipe.platform) + "-2.json"));
        std::filesystem::remove(report.file("summary.md"));
        const report_tests::Ran refused = run_commands(report, recipe.report(yaml));
        EXPECT_NE(refused.exit_code, 0);
        const std::string missing = "shard 2 of " + std::to_string(count) + " is missing";
        EXPECT_NE(refused.err.find(missing), std::string::npos) << refused.err;
        EXPECT_NE(report.read("summary.md").find(missing), std::string::npos);
    }
}

}  // namespace
