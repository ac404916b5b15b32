// The runner's list of expected failures on Windows: read through the process layer, so that a
// path in UTF-8 reaches the system as the name it is, and a list that cannot be read gets the
// system's own reason, its Win32 code beside it (not an errno value read as one).

#include "runner/core/expected_failures.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "process/os_error.h"
#include "tests/process/probe.h"

namespace {

const runner::TestCase kRegistry[] = {
    runner::integration_test("alpha_fails", {"x.cpp", 1, 1}, nullptr),
    runner::integration_test("beta", {"x.cpp", 2, 1}, nullptr)};

// A list at a path with non-ASCII letters is read, its names kept.
TEST(ExpectedFailures, ReadsAListWhosePathIsNotAscii) {
    const contract::ScratchFolder scratch("vorl lists \u00c5ngstr\u00f6m");
    const std::filesystem::path list = scratch / "expected \u00fc.txt";
    std::ofstream(list, std::ios::binary) << "# known\nalpha_fails\n";
    const auto read = runner::read_expected_failures(contract::utf8_of(list), kRegistry);
    ASSERT_TRUE(std::holds_alternative<runner::ExpectedFailures>(read));
    EXPECT_EQ(std::get<runner::ExpectedFailures>(read), runner::ExpectedFailures{"alpha_fails"});
}

// A list that cannot be read names the path, the system's reason and its Win32 code.
TEST(ExpectedFailures, AnUnreadableListGetsTheSystemsReason) {
    const contract::ScratchFolder scratch("vorl lists \u00c5ngstr\u00f6m");
    const std::string folder = contract::utf8_of(scratch.path());
    const struct {
        const char* what;
        std::string path;
        DWORD code;
    } cases[] = {
        {"a missing file", folder + "\\missing.txt", ERROR_FILE_NOT_FOUND},
        // errno would say ENOENT (2) here, and 2 read as a Win32 code is "file not found".
        {"a missing folder", folder + "\\no folder\\list.txt", ERROR_PATH_NOT_FOUND},
        {"a folder", folder, ERROR_ACCESS_DENIED},
    };
    for (const auto& c : cases) {
        const auto read = runner::read_expected_failures(c.path, kRegistry);
        ASSERT_TRUE(std::holds_alternative<std::vector<std::string>>(read)) << c.what;
        EXPECT_EQ(std::get<std::vector<std::string>>(read),
                  std::vector<std::string>{"cannot read " + c.path + ": " +
                                           process::error_reason(static_cast<int>(c.code)) +
                                           " (os error " + std::to_string(c.code) + ")"})
            << c.what;
    }
}

}  // namespace
