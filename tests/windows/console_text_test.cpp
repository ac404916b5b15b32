// The run's UTF-8 reaches a console as the letters it is, even when every byte comes in a write
// of its own, and the console's code page stays what it was (console_text.exe reports both).

#include <gtest/gtest.h>

#include <string>

#include "tests/process/probe.h"

namespace {

TEST(ConsoleText, ShowsUtf8CutAnywhereAndLeavesTheCodePageAlone) {
    const std::string helper = contract::beside_this_program("console_text");
    const contract::ProgramRun run = contract::run_command_line(helper, "\"" + helper + "\"");
    ASSERT_EQ(run.error, "");
    EXPECT_EQ(run.out, "shown=\xC3\xAB\xE2\x82\xAC\xCE\xA9 ok page=437\n");
}

}  // namespace
