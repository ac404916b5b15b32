// The run's UTF-8 reaches a console as the letters it is, even when every byte comes in a write
// of its own, and the console's code page stays what it was (console_text.exe reports both).

#include <gtest/gtest.h>

#include <string>

#include "tests/windows/run_program.h"

namespace {

TEST(ConsoleText, ShowsUtf8CutAnywhereAndLeavesTheCodePageAlone) {
    const std::string helper = windows_tests::beside_this_program(L"console_text.exe");
    const windows_tests::ProgramRun run = windows_tests::run_program(helper, "\"" + helper + "\"");
    ASSERT_EQ(run.error, "");
    EXPECT_EQ(run.out, "shown=\xC3\xAB\xE2\x82\xAC\xCE\xA9 ok page=437\n");
}

}  // namespace
