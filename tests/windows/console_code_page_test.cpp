// The console's output code page is UTF-8 while the run writes to a console, and the console
// gets its own page back afterwards (console_code_page.exe reports it).

#include <gtest/gtest.h>

#include <string>

#include "tests/windows/run_program.h"

namespace {

TEST(Utf8ConsoleOutput, SetsUtf8OnlyOnAConsoleAndGivesThePageBack) {
    const std::string helper = windows_tests::beside_this_program(L"console_code_page.exe");
    const windows_tests::ProgramRun run = windows_tests::run_program(helper, "\"" + helper + "\"");
    ASSERT_EQ(run.error, "");
    EXPECT_EQ(run.out,
              "untouched=437\nduring=65001\ninner_gone=65001\nafter=437\nrestored_at_once=437\n"
              "after_restored=850\n");
}

}  // namespace
