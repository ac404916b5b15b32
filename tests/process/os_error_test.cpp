#include "process/os_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "tests/process/family.h"

namespace {

// The text names the action, the system's reason and the number, for any code.
TEST(OsError, SaysWhatFailedWhyAndTheNumber) {
    const struct {
        const char* action;
        int code;
        const char* text;
    } cases[] = {
        {"read /x", ENOENT, "cannot read /x: No such file or directory (os error 2)"},
        {"write the report", EPIPE, "cannot write the report: Broken pipe (os error 32)"},
        {"touch it", EACCES, "cannot touch it: Permission denied (os error 13)"},
        {"do it", 9999, "cannot do it: Unknown error 9999 (os error 9999)"},
    };
    // The system's words for a code are POSIX's here; on Windows they are its own.
    if (contract::holds_here(contract::Family::posix)) {
        for (const auto& c : cases)
            EXPECT_EQ(process::os_error(c.action, c.code).description, c.text);
    }
    const std::string text = process::os_error("read /x", 2).description;
    EXPECT_EQ(text.rfind("cannot read /x: ", 0), 0u) << text;
    EXPECT_TRUE(text.ends_with(" (os error 2)")) << text;
}

}  // namespace
