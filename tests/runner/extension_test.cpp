// What a program adds to the runner (the demo's --demo-tool, --demo-keep, --demo-problem,
// --version, its check before the run, its report property and its end-of-run hook), driven
// through the demo suite as a process.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/runner/demo_run.h"

namespace {

// --version prints the program's version and runs nothing.
TEST(RunnerExtension, VersionPrintsTheProgramsVersion) {
    const demo::DemoRun run = demo::run_demo({"--version", "alpha"});
    EXPECT_EQ(run.out, "runner-demo 1.2.3\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_code, 0);
}

// The program's options are listed in --help beside the runner's.
TEST(RunnerExtension, HelpListsTheProgramsOptions) {
    const std::string help = demo::run_demo({"--help"}).out;
    EXPECT_NE(help.find("\n  --demo-tool PATH        the tool the demo pretends to test\n"),
              std::string::npos)
        << help;
    EXPECT_NE(help.find("\n  --demo-keep             keep what the demo would remove\n"),
              std::string::npos);
    EXPECT_NE(help.find("\n  --version               print the program's version\n"),
              std::string::npos);
}

struct ExtensionCase {
    const char* what;
    std::vector<std::string> args;
    int exit_code;
    std::string err;
    bool tests_ran;
};

class RunnerExtensionRun : public testing::TestWithParam<ExtensionCase> {};

// The program's options get the runner's errors; its check before the run may add a line
// and go on, or stop the run before any test starts; a problem its end-of-run hook returns
// is a warning that changes no verdict.
TEST_P(RunnerExtensionRun, ParsesChecksAndRunsOrStops) {
    const ExtensionCase& c = GetParam();
    const demo::DemoRun run = demo::run_demo(c.args);
    EXPECT_EQ(run.err, c.err) << c.what;
    EXPECT_EQ(run.exit_code, c.exit_code) << c.what;
    EXPECT_EQ(run.out.find("test alpha_passes_too ... ok") != std::string::npos, c.tests_ran)
        << c.what << '\n'
        << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunnerExtensionRun,
    testing::Values(
        ExtensionCase{"a usable value reaches the program, whose check adds a line",
                      {"--demo-tool", "/usr/bin/tool", "--demo-keep", "alpha_passes_too"},
                      0,
                      "demo tool: /usr/bin/tool (kept)\n",
                      true},
        ExtensionCase{"--option=VALUE works for the program's options too",
                      {"--demo-tool=/t", "alpha_passes_too"},
                      0,
                      "demo tool: /t\n",
                      true},
        ExtensionCase{"a value the program rejects is a usage error",
                      {"--demo-tool", "relative/tool", "alpha_passes_too"},
                      101,
                      "error: invalid value 'relative/tool' for '--demo-tool': expected an "
                      "absolute path\n",
                      false},
        ExtensionCase{"a program's switch takes no value",
                      {"--demo-keep=yes", "alpha_passes_too"},
                      101,
                      "error: option '--demo-keep' takes no value, got '--demo-keep=yes'\n",
                      false},
        ExtensionCase{"a program's option without its value",
                      {"alpha_passes_too", "--demo-tool"},
                      101,
                      "error: option '--demo-tool' needs a value\n",
                      false},
        ExtensionCase{"the check before the run stops it with an error",
                      {"--demo-tool", "/refused", "alpha_passes_too"},
                      101,
                      "demo tool: /refused\nerror: cannot use /refused: the demo says no\n",
                      false},
        ExtensionCase{"a problem found at the end of the run is a warning in the report and "
                      "changes no exit status",
                      {"--demo-problem", "something was left", "alpha_passes_too"},
                      0,
                      "",
                      true}));

// Listing needs no check before the run: it lists even when the check would stop a run.
TEST(RunnerExtension, ListingSkipsTheCheck) {
    const demo::DemoRun run = demo::run_demo({"--list", "--demo-tool", "/refused", "order_2"});
    EXPECT_EQ(run.out, "order_2: test\n\n1 test, 0 benchmarks\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_code, 0);
}

}  // namespace
