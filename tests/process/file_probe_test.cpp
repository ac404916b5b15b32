#include "process/file_probe.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "process/executable_path.h"
#include "tests/process/family.h"
#include "tests/process/probe.h"

namespace {

using contract::Family;

// A path that cannot be run is named with the reason; a runnable one is not. Windows has no
// execute permission: a plain file is not refused there, and starting it is the only test.
TEST(FileProbe, WhyAPathCannotBeRun) {
    const contract::ScratchFolder folder("vorl file probe \u00e9");
    const std::string path = contract::utf8_of(folder.path());
    const std::string plain = contract::utf8_of(folder / "plain");
    std::ofstream(folder / "plain") << "data";
    contract::make_read_only(folder / "plain");
    const struct {
        Family only;
        std::string path;
        std::optional<std::string> reason;
    } rows[] = {
        {Family::every, path, "is a directory"},
        {Family::every, process::running_executable(), std::nullopt},
        {Family::posix, path + "/missing", "No such file or directory"},
        {Family::posix, plain, "Permission denied"},
        {Family::win32, plain, std::nullopt},
    };
    for (const auto& row : rows) {
        if (contract::holds_here(row.only)) {
            EXPECT_EQ(process::why_not_executable(row.path), row.reason) << row.path;
        }
    }
    EXPECT_NE(process::why_not_executable(contract::utf8_of(folder / "missing")), std::nullopt);
}

}  // namespace
