#include "text/windows_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Row {
    std::string path;
    std::string expected;
};

// Drive and UNC paths get the prefix that reaches past 260 characters; what has one already,
// names a device, or is no full path (which the prefix would take literally) stays as it is.
TEST(ExtendedLengthPath, PrefixesFullPathsOnly) {
    const std::vector<Row> rows = {
        {"C:\\Users\\me\\Temp\\.tmpAb12Cd", "\\\\?\\C:\\Users\\me\\Temp\\.tmpAb12Cd"},
        {"z:\\", "\\\\?\\z:\\"},
        {"C:\\v\xc3\xb6rl tools \xc3\xbc", "\\\\?\\C:\\v\xc3\xb6rl tools \xc3\xbc"},
        {"\\\\server\\share\\runs\\x", "\\\\?\\UNC\\server\\share\\runs\\x"},
        {"\\\\server\\share", "\\\\?\\UNC\\server\\share"},
        {"\\\\?\\C:\\already", "\\\\?\\C:\\already"},
        {"\\\\?\\UNC\\server\\share\\x", "\\\\?\\UNC\\server\\share\\x"},
        {"\\\\.\\pipe\\name", "\\\\.\\pipe\\name"},
        {"\\??\\C:\\nt", "\\??\\C:\\nt"},
        {"\\\\server", "\\\\server"},
        {"\\\\server\\", "\\\\server\\"},
        {"\\\\\\x", "\\\\\\x"},
        {"C:relative", "C:relative"},
        {"C:/forward/slashes", "C:/forward/slashes"},
        {"relative\\x", "relative\\x"},
        {"\\rooted", "\\rooted"},
        {"1:\\x", "1:\\x"},
        {"", ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(text::extended_length_path(row.path), row.expected) << "for " << row.path;
    }
}

}  // namespace
