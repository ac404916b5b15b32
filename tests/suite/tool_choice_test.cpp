#include "suite/tool_choice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "suite/fixture/vorl_exe.h"
#include "tests/suite/suite_runs.h"
#include "text/shell_quote.h"

namespace {

using suite::choose_tool;
using suite_tests::shell;
using suite_tests::TempFolder;

// The option wins over the variable, the variable over the built-in tool; empty counts as
// absent; the path is made absolute and tidied, but ".." stays as the user wrote it.
TEST(ToolChoice, OptionThenVariableThenBuiltIn) {
    const struct {
        std::optional<std::string> option, variable;
        std::string built_in;
        std::optional<std::string> path, source;
    } cases[] = {
        {"/o/vorl", "/v/vorl", "/b/vorl", "/o/vorl", "--vorl"},
        {std::nullopt, "/v/vorl", "/b/vorl", "/v/vorl", "VORL_EXE"},
        {"", "/v/vorl", "/b/vorl", "/v/vorl", "VORL_EXE"},
        {std::nullopt, "", "/b/vorl", "/b/vorl", "built-in"},
        {std::nullopt, std::nullopt, "", std::nullopt, std::nullopt},
        {"rel/vorl", std::nullopt, "", "/work dir/rel/vorl", "--vorl"},
        {std::nullopt, "../up\\vorl", "", "/work dir/../up\\vorl", "VORL_EXE"},
        {"./target/./release//vorl", std::nullopt, "", "/work dir/target/release/vorl", "--vorl"},
        {"/o/./x/../vorl/.", std::nullopt, "", "/o/x/../vorl", "--vorl"},
    };
    for (const auto& c : cases) {
        const auto choice = choose_tool(c.option, c.variable, c.built_in, "/work dir");
        ASSERT_EQ(choice.has_value(), c.path.has_value()) << c.option.value_or("-");
        if (!choice) continue;
        EXPECT_EQ(choice->path, *c.path);
        EXPECT_EQ(choice->source, *c.source);
    }
}

// VORL_EXE given relative to the folder the suite starts in is run from there, and named on
// standard error before the tests run: a variable the user may not know they have.
TEST(ToolChoice, RelativeVariableIsResolvedAgainstTheStartFolder) {
    TempFolder folder;
    std::filesystem::create_symlink(fixture::VORL_EXE, folder.path() + "/my vorl");
    const auto out = shell(folder.path(), "VORL_EXE='./my vorl' " + text::shell_quote(SUITE) +
                                              " --junit report.xml native_list_empty native_setup");
    EXPECT_EQ(out.exit_code(), 0) << out.stdout_text() << out.stderr_text();
    EXPECT_EQ(out.stderr_text(),
              "note: testing " + folder.path() + "/my vorl, named by VORL_EXE\n");
    // The report names the tool it judged, as every run started it.
    std::ifstream report(folder.path() + "/report.xml");
    const std::string xml{std::istreambuf_iterator<char>(report), {}};
    EXPECT_NE(xml.find("<property name=\"vorl\" value=\"" + folder.path() + "/my vorl\"/>"),
              std::string::npos)
        << xml;
}

// A missing tool is named once on stderr before the tests run, and the tests then fail.
TEST(ToolChoice, MissingToolIsNamedAndTheTestsFail) {
    TempFolder folder;
    const auto out =
        shell(folder.path(), "VORL_EXE=" + text::shell_quote(fixture::VORL_EXE) + " " +
                                 text::shell_quote(SUITE) + " --vorl gone/vorl native_list_empty");
    EXPECT_EQ(out.exit_code(), 101);
    EXPECT_EQ(out.stderr_text(), "note: testing " + folder.path() +
                                     "/gone/vorl, named by --vorl\n"
                                     "warning: the vorl under test (--vorl) cannot be run: " +
                                     folder.path() + "/gone/vorl: No such file or directory\n");
    EXPECT_NE(out.stdout_text().find("cannot start " + folder.path() + "/gone/vorl"),
              std::string::npos)
        << out.stdout_text();
}

// A suite built without a tool asks for one, and runs the one it is given.
TEST(ToolChoice, SuiteWithoutBuiltInToolNeedsOne) {
    TempFolder folder;
    const auto without =
        shell(folder.path(), "env -u VORL_EXE " + text::shell_quote(TOOLLESS_SUITE));
    EXPECT_EQ(without.exit_code(), 101);
    EXPECT_NE(without.stderr_text().find("give --vorl PATH or set VORL_EXE"), std::string::npos)
        << without.stderr_text();
    EXPECT_EQ(without.stdout_bytes, "");
    const auto with =
        shell(folder.path(), text::shell_quote(TOOLLESS_SUITE) + " --vorl " +
                                 text::shell_quote(fixture::VORL_EXE) + " native_deliver");
    EXPECT_EQ(with.exit_code(), 0) << with.stdout_text();
}

}  // namespace

namespace {

// --keep-sandboxes keeps the home of a failed test, names it in its failure block, and still
// removes the homes of passing tests.
TEST(KeepSandboxes, KeepsAndNamesOnlyTheHomesOfFailedTests) {
    TempFolder folder;
    const std::string tmp = folder.path() + "/tmp";
    std::filesystem::create_directory(tmp);
    const auto out = shell(
        folder.path(), "TMPDIR=" + text::shell_quote(tmp) + " VORL_FAULT=list_exits_1 " +
                           text::shell_quote(SUITE) + " --vorl " + text::shell_quote(FAULTY_TOOL) +
                           " --keep-sandboxes --test-threads 1 native_list_empty native_setup");
    EXPECT_EQ(out.exit_code(), 101) << out.stdout_text();
    std::vector<std::filesystem::path> left;
    for (const auto& entry : std::filesystem::directory_iterator(tmp)) left.push_back(entry);
    ASSERT_EQ(left.size(), 1u) << out.stdout_text();
    const std::string block =
        out.stdout_text().substr(out.stdout_text().find("---- native_list_empty"));
    EXPECT_NE(block.find("sandbox home kept: " + left[0].string()), std::string::npos) << block;
    EXPECT_TRUE(std::filesystem::exists(left[0] / ".claude/settings.json"));
}

}  // namespace
