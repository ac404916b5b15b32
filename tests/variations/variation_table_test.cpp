// The suite run against tools that differ from the reference only where the contract leaves
// room: every one of the 22 tests passes for every row, with the suite's standard input an
// open pipe and its temporary folder behind a path with a space.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/faults/suite_run.h"
#include "tests/variations/variant_table.h"
#include "text/shell_quote.h"

namespace {

namespace fs = std::filesystem;

/// Where and in what form the tool under test is put.
enum class Placement {
    direct,            ///< the variant tool itself
    backslash_folder,  ///< a link in a folder whose name holds backslashes
    shell_folder,      ///< a link in a folder whose name holds shell and non-ASCII characters
    shell_script,      ///< a "#!/bin/sh" script that execs the variant tool
    relative,          ///< the variant tool, given relative to the current folder
    interpreter,       ///< sh found on PATH, with a script that is not executable as argument
};

/// One tolerated variation: a variant of the tool and where it is put.
struct Row {
    std::string name;
    std::string variant;
    Placement placement = Placement::direct;
};

std::vector<Row> rows() {
    std::vector<Row> table;
    for (const variations::Variant& variant : variations::all_variants()) {
        table.push_back({std::string(variant.name), std::string(variant.name)});
    }
    table.push_back({"tool_path_with_backslash", "plain", Placement::backslash_folder});
    table.push_back({"tool_path_with_shell_characters", "plain", Placement::shell_folder});
    table.push_back({"tool_is_shell_script", "plain", Placement::shell_script});
    table.push_back({"tool_given_relative", "plain", Placement::relative});
    table.push_back({"tool_is_interpreter_and_script", "plain", Placement::interpreter});
    return table;
}

fs::path link_in(const fs::path& folder) {
    fs::create_directories(folder);
    fs::create_symlink(VARIANT_VORL, folder / "vorl");
    return folder / "vorl";
}

/// The path of the tool for `placement`, made inside `folder` where it needs a file.
std::string place_tool(Placement placement, const fs::path& folder) {
    switch (placement) {
        case Placement::direct:
            return VARIANT_VORL;
        case Placement::backslash_folder:
            return link_in(folder / "dir\\with\\backslash").string();
        case Placement::shell_folder:
            return link_in(folder / "it's $HOME & (\xc3\xbc) *?[x] `id`").string();
        case Placement::shell_script: {
            const fs::path script = folder / "vorl script";
            std::ofstream(script) << "#!/bin/sh\nexec " << text::shell_quote(VARIANT_VORL)
                                  << " \"$@\"\n";
            fs::permissions(script, fs::perms::owner_all | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
            return script.string();
        }
        case Placement::relative:
            return fs::relative(VARIANT_VORL).string();
        case Placement::interpreter:
            return "sh";
    }
    return VARIANT_VORL;
}

/// The options that come with the tool of `placement`: the script an interpreter runs, which
/// execs the variant tool and is made inside `folder`.
std::vector<std::string> tool_options(Placement placement, const fs::path& folder) {
    if (placement != Placement::interpreter) return {};
    const fs::path script = folder / "vorl script.sh";
    std::ofstream(script) << "exec " << text::shell_quote(VARIANT_VORL) << " \"$@\"\n";
    return {"--vorl-arg", script.string()};
}

// Names the row in gtest's messages instead of dumping its bytes.
[[maybe_unused]] void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

class VariationTable : public testing::TestWithParam<Row> {};

TEST_P(VariationTable, EveryTestPasses) {
    const Row& row = GetParam();
    const support::RunFolder folder;
    const std::string tool = place_tool(row.placement, folder.path());
    const faults::SuiteOutcome out = faults::run_suite(
        {tool, {}, {{"VORL_VARIANT", row.variant}}, tool_options(row.placement, folder.path())},
        folder);
    EXPECT_EQ(out.report.tests.size(), 22u) << out.console << out.errors;
    for (const auto& [test, verdict] : out.report.tests) {
        EXPECT_FALSE(verdict.failed) << test << ": " << verdict.message;
        EXPECT_FALSE(verdict.skipped) << test;
    }
    EXPECT_EQ(out.exit_code, 0) << out.console << out.errors;
    faults::expect_console_agrees(out);
}

INSTANTIATE_TEST_SUITE_P(Variations, VariationTable, testing::ValuesIn(rows()),
                         [](const testing::TestParamInfo<Row>& row) { return row.param.name; });

// The variant tool refuses a name it does not know, so a misspelt row cannot pass as the
// plain reference.
TEST(VariantTool, RefusesAnUnknownVariant) {
    const support::RunFolder folder;
    const faults::SuiteOutcome out = faults::run_suite(
        {VARIANT_VORL, {"native_list_empty"}, {{"VORL_VARIANT", "no_such_variant"}}}, folder);
    EXPECT_EQ(out.exit_code, 101);
    EXPECT_EQ(out.report.tests.at("native_list_empty").message,
              "assertion `left == right` failed: list empty should exit 0\n  left: 70\n right: 0");
}

}  // namespace
