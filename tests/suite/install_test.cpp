#include <gtest/gtest.h>

#include <filesystem>

#include "tests/suite/suite_runs.h"
#include "text/shell_quote.h"

namespace {

using suite_tests::shell;

/// Installs the build tree into `prefix` (run from `folder`).
testing::AssertionResult installed(const suite_tests::TempFolder& folder,
                                   const std::string& prefix) {
    const auto install = shell(folder.path(), text::shell_quote(CMAKE_COMMAND) + " --install " +
                                                  text::shell_quote(BUILD_DIR) + " --prefix " +
                                                  text::shell_quote(prefix));
    if (install.exit_code() == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << install.stdout_text() << install.stderr_text();
}

// Installed into a prefix, the suite passes against the reference vorl installed beside it,
// outside bin/, and never runs a tool of the build tree.
TEST(Install, InstalledSuiteRunsTheInstalledReferenceTool) {
    suite_tests::TempFolder folder;
    const std::string prefix = folder.path() + "/pre fix";
    ASSERT_TRUE(installed(folder, prefix));
    EXPECT_FALSE(std::filesystem::exists(prefix + "/bin/vorl"));
    const std::string tool = prefix + "/libexec/vorl-suite/vorl";
    ASSERT_TRUE(std::filesystem::exists(tool));

    const auto run =
        shell(folder.path(), "env -u VORL_EXE " + text::shell_quote(prefix + "/bin/vorl-suite") +
                                 " --test-threads 2");
    EXPECT_EQ(run.exit_code(), 0) << run.stdout_text() << run.stderr_text();
    EXPECT_NE(run.stdout_text().find("22 passed"), std::string::npos) << run.stdout_text();

    // Without the installed tool the suite names that path: it has no other to fall back on.
    std::filesystem::remove(tool);
    const auto gone =
        shell(folder.path(), "env -u VORL_EXE " + text::shell_quote(prefix + "/bin/vorl-suite") +
                                 " native_list_empty");
    EXPECT_EQ(gone.exit_code(), 101);
    EXPECT_NE(gone.stderr_text().find(tool + ": No such file or directory"), std::string::npos)
        << gone.stderr_text();
}

// The manual pages of the programs, their bash completion and the package's documents are
// installed too; the suite's completion completes the installed suite's options and tests,
// vorl-suite-report's its commands and each command's options.
TEST(Install, InstallsManualPagesCompletionAndDocuments) {
    suite_tests::TempFolder folder;
    const std::string prefix = folder.path() + "/prefix";
    ASSERT_TRUE(installed(folder, prefix));
    // Each page is written from its program's --help, which names these options.
    for (const auto& [page, option] : {std::pair{"vorl-suite.1.gz", "keep\\-sandboxes"},
                                       std::pair{"vorl-suite-vorl.1.gz", "psyche\\-download"},
                                       std::pair{"vorl-suite-report.1.gz", "baseline"}}) {
        const auto text = shell(
            folder.path(), "gzip -dc " + text::shell_quote(prefix + "/share/man/man1/" + page));
        EXPECT_EQ(text.exit_code(), 0) << page << ": " << text.stderr_text();
        EXPECT_NE(text.stdout_text().find(option), std::string::npos) << page;
    }
    for (const char* document : {"copyright", "changelog.gz"}) {
        EXPECT_TRUE(std::filesystem::exists(prefix + "/share/doc/vorl-suite/" + document))
            << document;
    }

    // Completes the words `words` of `program`'s command line (the last one being completed)
    // with the completion installed for it.
    const auto completed = [&](const std::string& program, const std::string& words) {
        const std::string completion = prefix + "/share/bash-completion/completions/" + program;
        const std::string complete = "source " + text::shell_quote(completion) +
                                     " && registered=$(complete -p " + program +
                                     ") && function=${registered#*-F } && COMP_WORDS=(" +
                                     text::shell_quote(prefix + "/bin/" + program) +
                                     " $1) && COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) && "
                                     "${function%% *} && printf '%s\\n' \"${COMPREPLY[@]}\"";
        const auto run = shell(folder.path(), "bash -c " + text::shell_quote(complete) + " bash " +
                                                  text::shell_quote(words));
        EXPECT_EQ(run.exit_code(), 0) << run.stderr_text();
        return run.stdout_text();
    };
    EXPECT_EQ(completed("vorl-suite", "--vo"), "--vorl\n--vorl-arg\n");
    EXPECT_EQ(completed("vorl-suite", "native_list_e"), "native_list_empty\n");
    EXPECT_EQ(completed("vorl-suite-report", "me"), "merge\n");
    EXPECT_EQ(completed("vorl-suite-report", "merge --ju"), "--junit\n");
    EXPECT_EQ(completed("vorl-suite-report", "compare a.json --format m"), "markdown\n");
}

}  // namespace
