#include "process/file_probe.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

// A path that cannot be run is named with the reason; a runnable one is not.
TEST(FileProbe, WhyAPathCannotBeRun) {
    const support::TempFolder folder("file-probe-");
    const std::string path = folder.path().string();
    const std::string plain = path + "/plain";
    std::ofstream(plain) << "data";
    ::chmod(plain.c_str(), 0644);
    EXPECT_EQ(process::why_not_executable(path + "/missing"), "No such file or directory");
    EXPECT_EQ(process::why_not_executable(path), "is a directory");
    EXPECT_EQ(process::why_not_executable(plain), "Permission denied");
    EXPECT_EQ(process::why_not_executable("/bin/sh"), std::nullopt);
}

}  // namespace
