#include <gtest/gtest.h>

#include "suite/fixture/tool_command.h"

namespace {

// A backslash and a double quote in the configured path reach the program unchanged.
TEST(BuiltInTool, PathKeepsEveryByte) {
    auto result = fixture::ToolCommand(PROBE).run();
    ASSERT_TRUE(result.ok()) << result.error().description;
    EXPECT_EQ(result.value().stdout_bytes, R"(/opt/dir\with\back"slash/vorl)");
}

}  // namespace
