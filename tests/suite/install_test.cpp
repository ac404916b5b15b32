#include <gtest/gtest.h>

#include <filesystem>

#include "tests/suite/suite_runs.h"
#include "text/shell_quote.h"

namespace {

using suite_tests::shell;

// Installed into a prefix, the suite passes against the reference vorl installed beside it,
// outside bin/, and never runs a tool of the build tree.
TEST(Install, InstalledSuiteRunsTheInstalledReferenceTool) {
    suite_tests::TempFolder folder;
    const std::string prefix = folder.path() + "/pre fix";
    const auto install = shell(folder.path(), text::shell_quote(CMAKE_COMMAND) + " --install " +
                                                  text::shell_quote(BUILD_DIR) + " --prefix " +
                                                  text::shell_quote(prefix));
    ASSERT_EQ(install.exit_code(), 0) << install.stdout_text() << install.stderr_text();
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

}  // namespace
