// The process layer's Win32 files against the system: tree removal that clears read-only
// attributes and never follows a link or junction out of the tree, exclusive private folders,
// the environment, and the running program's path, all under a non-ASCII path with blanks.

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "process/core/private_folder.h"
#include "process/environment.h"
#include "process/executable_path.h"
#include "process/tree_removal.h"
#include "process/win32/wide_text.h"
#include "tests/windows/run_program.h"

namespace {

namespace fs = std::filesystem;

/// A folder of its own under the temporary folder, whose name has blanks and non-ASCII letters.
class Scratch : public windows_tests::ScratchFolder {
  public:
    Scratch() : ScratchFolder(L"vorl files \u00c5ngstr\u00f6m") {}
    std::string utf8(const fs::path& p) const { return process::utf8_from_wide(p.wstring()); }
};

void write_file(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

void make_read_only(const fs::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    ::SetFileAttributesW(path.c_str(), attributes | FILE_ATTRIBUTE_READONLY);
}

TEST(RemoveTree, ClearsReadOnlyAndNeverFollowsALinkOut) {
    const Scratch scratch;
    const fs::path outside = scratch.path() / L"outside";
    fs::create_directories(outside / L"inner");
    write_file(outside / L"kept.txt", "kept");
    const fs::path home = scratch.path() / L"home \u00fc";
    fs::create_directories(home / L"deep" / L"deeper");
    write_file(home / L"deep" / L"deeper" / L"locked.txt", "x");
    make_read_only(home / L"deep" / L"deeper" / L"locked.txt");
    make_read_only(home / L"deep");
    const bool folder_link = ::CreateSymbolicLinkW(
        (home / L"outside").c_str(), outside.c_str(),
        SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    const bool file_link =
        ::CreateSymbolicLinkW((home / L"kept.txt").c_str(), (outside / L"kept.txt").c_str(),
                              SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);

    EXPECT_EQ(process::remove_tree(scratch.utf8(home)), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(home)));
    EXPECT_TRUE(fs::exists(outside / L"inner"));
    std::ifstream kept(outside / L"kept.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
    // The links must have been made for the row to prove anything about them.
    EXPECT_TRUE(folder_link && file_link) << "could not make the links: " << ::GetLastError();
    EXPECT_EQ(process::remove_tree(scratch.utf8(home)), 0) << "a missing tree is done";
}

TEST(PrivateFolder, IsMadeOnlyWhereNothingIs) {
    const Scratch scratch;
    const std::string folder = scratch.utf8(scratch.path() / L".tmp\u00e9A1b2C");
    EXPECT_FALSE(process::something_at(folder));
    EXPECT_EQ(process::make_private_folder(folder), 0);
    EXPECT_TRUE(process::something_at(folder));
    EXPECT_EQ(process::make_private_folder(folder), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(process::remove_empty_folder(folder), 0);
}

TEST(Environment, TellsAnEmptyValueFromNone) {
    ::SetEnvironmentVariableW(L"VORL_TEST_\u00c9", L"Zo\u00eb \\ \"x\"");
    ::SetEnvironmentVariableW(L"VORL_TEST_EMPTY", L"");
    ::SetEnvironmentVariableW(L"VORL_TEST_NONE", nullptr);
    EXPECT_EQ(process::environment_variable("VORL_TEST_\xc3\x89"), "Zo\xc3\xab \\ \"x\"");
    EXPECT_EQ(process::environment_variable("VORL_TEST_EMPTY"), "");
    EXPECT_EQ(process::environment_variable("VORL_TEST_NONE"), std::nullopt);
}

TEST(RunningExecutable, IsThisProgram) {
    const fs::path self(process::wide_from_utf8(process::running_executable()));
    EXPECT_TRUE(self.is_absolute());
    EXPECT_EQ(self.filename(), L"process_windows_tests.exe");
}

}  // namespace
