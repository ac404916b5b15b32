// The suite's version and source revision, in --version and in both reports.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "tests/suite/suite_runs.h"
#include "tests/support/file_text.h"
#include "text/shell_quote.h"

namespace {

using suite_tests::shell;

// --version, the JSON "started" event and the JUnit properties all name the suite's version,
// and its source revision whenever the sources are a git checkout.
TEST(SuiteVersion, IsInVersionAndInBothReports) {
    suite_tests::TempFolder folder;
    const auto version = shell(folder.path(), text::shell_quote(SUITE) + " --version");
    ASSERT_EQ(version.exit_code(), 0) << version.stderr_text();

    // No test is selected: the reports still open with the run's properties.
    const std::string junit = folder.path() + "/report.xml";
    const auto run = shell(folder.path(), text::shell_quote(SUITE) + " --format json --junit " +
                                              text::shell_quote(junit) + " --exact no_such_test");
    ASSERT_EQ(run.exit_code(), 0) << run.stderr_text();
    const std::string out = run.stdout_text();
    const nlohmann::json started = nlohmann::json::parse(out.substr(0, out.find('\n')));
    ASSERT_EQ(started.at("event"), "started") << out;
    EXPECT_EQ(started.at("suite_version"), SUITE_VERSION);
    const std::string revision = started.value("suite_revision", "");

    EXPECT_EQ(version.stdout_text(),
              "vorl-suite " SUITE_VERSION +
                  (revision.empty() ? std::string() : " (revision " + revision + ")") + "\n");
    const std::string report = support::read_file(junit);
    EXPECT_NE(report.find("<property name=\"suite_version\" value=\"" SUITE_VERSION "\"/>"),
              std::string::npos)
        << report;
    if (!revision.empty()) {
        EXPECT_NE(report.find("<property name=\"suite_revision\" value=\"" + revision + "\"/>"),
                  std::string::npos)
            << report;
    }

    // Built from a git checkout, the suite knows its revision.
    const auto described = shell(folder.path(), "git -C " + text::shell_quote(SOURCE_DIR) +
                                                    " rev-parse --show-toplevel 2>/dev/null");
    if (described.exit_code() == 0 && described.stdout_text() == std::string(SOURCE_DIR) + "\n") {
        EXPECT_NE(revision, "") << "the sources are a git checkout";
    }
}

}  // namespace
