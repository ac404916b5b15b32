#include "suite/tool_choice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "process/file_probe.h"
#include "suite/fixture/vorl_exe.h"
#include "tests/suite/suite_runs.h"
#include "text/shell_quote.h"

namespace {

using suite::choose_tool;
using suite_tests::shell;
using suite_tests::TempFolder;
namespace fs = std::filesystem;

/// A lookup from `cwd` where nothing exists.
suite::ToolLookup nothing_exists(std::string cwd) {
    return {std::move(cwd), std::nullopt, false, [](const std::string&) { return false; },
            [](const std::string&) { return false; }};
}

/// A lookup from `cwd` with the system's own probes, the given PATH and naming rules.
suite::ToolLookup real_lookup(std::string cwd, std::string path_variable, bool windows) {
    return {std::move(cwd), std::move(path_variable), windows,
            [](const std::string& path) { return process::is_file(path); },
            [](const std::string& path) { return !process::why_not_executable(path); }};
}

void make_file(const fs::path& path, bool executable) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "#!/bin/sh\n";
    fs::permissions(path, executable ? fs::perms::owner_all : fs::perms::owner_read);
}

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
        const auto choice =
            choose_tool(c.option, c.variable, c.built_in, nothing_exists("/work dir"));
        ASSERT_EQ(choice.has_value(), c.path.has_value()) << c.option.value_or("-");
        if (!choice) continue;
        EXPECT_EQ(choice->path, *c.path);
        EXPECT_EQ(choice->source, *c.source);
    }
}

// How a name becomes a path: one with a folder part is taken from the current folder as it
// is; a bare name is the file in the current folder, else the first runnable one on PATH (a
// folder or a file that cannot run is passed over, as a shell does); Windows' rules add .exe
// then .com to a name without an extension, and refuse a PowerShell script.
TEST(ToolChoice, NamesResolveAsTheSystemFindsPrograms) {
    TempFolder root;
    const fs::path base = root.path();
    const std::string cwd = (base / "work dir").string();
    const std::string bin1 = (base / "bin1").string(), bin2 = (base / "bin2").string();
    make_file(base / "work dir/here", true);
    make_file(base / "work dir/plain", false);
    make_file(base / "work dir/both", true);
    make_file(base / "work dir/w.com", true);
    make_file(base / "work dir/vorl.ps1", false);
    make_file(base / "bin1/onpath", false);
    make_file(base / "bin2/onpath", true);
    make_file(base / "bin1/both", true);
    make_file(base / "bin1/tool.exe", true);
    make_file(base / "bin2/tool.com", true);
    make_file(base / "bin1/com.com", true);
    fs::create_directories(base / "bin1/folder");
    make_file(base / "bin2/folder", true);
    const struct {
        std::string name;
        bool windows;
        std::string path;  // relative to the temporary folder
        std::string found_on;
        bool not_found, refused;
    } cases[] = {
        {(base / "bin2/onpath").string(), false, "bin2/onpath", "", false, false},
        {"../bin1/onpath", false, "work dir/../bin1/onpath", "", false, false},
        {"./here", false, "work dir/here", "", false, false},
        {"here", false, "work dir/here", "", false, false},
        {"plain", false, "work dir/plain", "", false, false},
        {"both", false, "work dir/both", "", false, false},
        {"onpath", false, "bin2/onpath", "PATH", false, false},
        {"folder", false, "bin2/folder", "PATH", false, false},
        {"gone", false, "work dir/gone", "", true, false},
        {"sub/gone", false, "work dir/sub/gone", "", false, false},
        {"tool", false, "work dir/tool", "", true, false},
        {"vorl.ps1", false, "work dir/vorl.ps1", "", false, false},
        {"tool", true, "bin1/tool.exe", "PATH", false, false},
        {"tool.com", true, "bin2/tool.com", "PATH", false, false},
        {"com", true, "bin1/com.com", "PATH", false, false},
        {"w", true, "work dir/w.com", "", false, false},
        {"here", true, "work dir/here", "", true, false},
        {"sub\\tool", true, "work dir/sub\\tool", "", false, false},
        {"vorl.ps1", true, "work dir/vorl.ps1", "", false, true},
        {"VORL.PS1", true, "work dir/VORL.PS1", "", true, true},
    };
    for (const auto& c : cases) {
        const std::string path_variable = c.windows ? bin1 + ";;" + bin2 : bin1 + "::" + bin2;
        const auto choice =
            choose_tool(c.name, std::nullopt, "", real_lookup(cwd, path_variable, c.windows));
        ASSERT_TRUE(choice.has_value()) << c.name;
        EXPECT_EQ(choice->path, (base / c.path).string()) << c.name;
        EXPECT_EQ(choice->found_on, c.found_on) << c.name;
        EXPECT_EQ(choice->not_found.has_value(), c.not_found) << c.name;
        EXPECT_EQ(choice->refusal.has_value(), c.refused) << c.name;
    }
}

// A bare name on PATH runs with its arguments before each command's own: the note, the
// transcripts and the reports show the whole command and the path it was found at; a
// PowerShell script, refused on Windows, is no concern on POSIX, and a missing name is said.
TEST(ToolChoice, InterpreterAndScriptRunAsOneCommand) {
    TempFolder folder;
    std::ofstream(folder.path() + "/vorl script.sh")
        << "exec " << text::shell_quote(fixture::VORL_EXE) << " \"$@\"\n";
    const auto out =
        shell(folder.path(), "PATH=/bin:/usr/bin " + text::shell_quote(SUITE) +
                                 " --vorl sh --vorl-arg 'vorl script.sh' --junit report.xml "
                                 "--json results.json native_list_empty native_setup");
    EXPECT_EQ(out.exit_code(), 0) << out.stdout_text() << out.stderr_text();
    EXPECT_EQ(out.stderr_text(),
              "note: testing /bin/sh 'vorl script.sh', named by --vorl and found on PATH\n");
    std::ifstream report(folder.path() + "/report.xml");
    const std::string xml{std::istreambuf_iterator<char>(report), {}};
    EXPECT_NE(xml.find("<property name=\"vorl\" value=\"/bin/sh\"/>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<property name=\"vorl_command\" value=\"/bin/sh &apos;vorl "
                       "script.sh&apos;\"/>"),
              std::string::npos)
        << xml;
    std::ifstream results(folder.path() + "/results.json");
    const std::string json{std::istreambuf_iterator<char>(results), {}};
    EXPECT_NE(json.find(R"("vorl_command":"/bin/sh 'vorl script.sh'")"), std::string::npos) << json;
    EXPECT_NE(json.find(R"("label":"vorl script.sh ()"), std::string::npos) << json;
    const auto failing =
        shell(folder.path(), "PATH=/bin:/usr/bin " + text::shell_quote(SUITE) +
                                 " --vorl sh --vorl-arg 'vorl script.sh' --vorl-arg --bogus "
                                 "native_list_empty");
    EXPECT_EQ(failing.exit_code(), 101);
    EXPECT_NE(failing.stdout_text().find("sh 'vorl script.sh' --bogus list"), std::string::npos)
        << failing.stdout_text();
    const auto missing = shell(folder.path(), "PATH=/bin:/usr/bin " + text::shell_quote(SUITE) +
                                                  " --vorl no-such-vorl native_list_empty");
    EXPECT_EQ(missing.exit_code(), 101);
    EXPECT_NE(missing.stderr_text().find(
                  "no-such-vorl is neither a file in the current folder nor a program on PATH"),
              std::string::npos)
        << missing.stderr_text();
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
