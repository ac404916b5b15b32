// The process layer's Win32 files against the system: tree removal that clears read-only
// attributes and never follows a link or junction out of the tree, exclusive private folders
// for the user alone, the environment, and the running program's path, all under a non-ASCII
// path with blanks.

#include <gtest/gtest.h>
#include <windows.h>
// Needs <windows.h> first.
#include <aclapi.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "process/core/private_folder.h"
#include "process/environment.h"
#include "process/executable_path.h"
#include "process/tree_removal.h"
#include "process/win32/private_folder_security.h"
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

/// The SID of the user this process runs as.
std::vector<char> user_sid() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    const windows_tests::Handle owned(token);
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<char> user(size);
    if (!::GetTokenInformation(token, TokenUser, user.data(), size, &size)) return {};
    const PSID sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
    const auto* bytes = static_cast<const char*>(sid);
    return std::vector<char>(bytes, bytes + ::GetLengthSid(sid));
}

/// What an access list says.
struct AccessList {
    bool read = false;
    bool is_protected = false;
    std::vector<std::vector<char>> allowed;  ///< the SIDs let in, one per entry
    std::vector<ACCESS_MASK> masks;
    std::vector<BYTE> flags;  ///< of the same entries: what they pass on
    int other_entries = 0;    ///< entries that deny, audit or are of other kinds
};

AccessList access_list_in(PSECURITY_DESCRIPTOR descriptor) {
    AccessList list;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    if (!::GetSecurityDescriptorControl(descriptor, &control, &revision) ||
        !::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) || !present ||
        dacl == nullptr) {
        return list;
    }
    list.read = true;
    list.is_protected = (control & SE_DACL_PROTECTED) != 0;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!::GetAce(dacl, i, &ace)) continue;
        const auto* header = static_cast<const ACE_HEADER*>(ace);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) {
            ++list.other_entries;
            continue;
        }
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        const PSID sid = &allowed->SidStart;
        const auto* bytes = static_cast<const char*>(sid);
        list.allowed.emplace_back(bytes, bytes + ::GetLengthSid(sid));
        list.masks.push_back(allowed->Mask);
        list.flags.push_back(header->AceFlags & ~INHERITED_ACE);
    }
    return list;
}

/// The access list of `path`, as the system gives it back.
AccessList access_list_of(const fs::path& path) {
    const windows_tests::Handle entry(::CreateFileW(
        path.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (entry.value == INVALID_HANDLE_VALUE ||
        ::GetSecurityInfo(entry.value, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                          nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
        return {};
    }
    AccessList list = access_list_in(descriptor);
    ::LocalFree(descriptor);
    return list;
}

void expect_user_alone(const AccessList& list, BYTE flags) {
    const std::vector<char> user = user_sid();
    ASSERT_FALSE(user.empty());
    ASSERT_TRUE(list.read) << "no access list";
    EXPECT_EQ(list.allowed, std::vector<std::vector<char>>{user});
    EXPECT_EQ(list.masks, std::vector<ACCESS_MASK>{FILE_ALL_ACCESS});
    EXPECT_EQ(list.flags, std::vector<BYTE>{flags});
    EXPECT_EQ(list.other_entries, 0);
}

/// Wine keeps no access lists on files: it makes them up from the Linux modes.
bool under_wine() {
    return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// What a private folder is made with lets in the user alone, passes itself on to what is made
// inside, and is protected from what the parent passes on.
TEST(PrivateFolder, IsMadeForTheUserAlone) {
    const SECURITY_ATTRIBUTES* attributes = process::private_folder_attributes();
    ASSERT_NE(attributes, nullptr);
    EXPECT_FALSE(attributes->bInheritHandle);
    const AccessList list = access_list_in(attributes->lpSecurityDescriptor);
    expect_user_alone(list, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
    EXPECT_TRUE(list.is_protected);
}

// Read back from the system, wherever the folder is: the folder's list and what a file made
// inside inherits.
TEST(PrivateFolder, LetsInTheUserAlone) {
    if (under_wine()) GTEST_SKIP() << "Wine keeps no access lists on files";
    const Scratch scratch;
    const fs::path folder = scratch.path() / L".tmpPr\u00efv1";
    ASSERT_EQ(process::make_private_folder(scratch.utf8(folder)), 0);
    write_file(folder / L"inside.txt", "x");
    const AccessList own = access_list_of(folder);
    expect_user_alone(own, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
    EXPECT_TRUE(own.is_protected);
    expect_user_alone(access_list_of(folder / L"inside.txt"), 0);
    EXPECT_EQ(process::remove_tree(scratch.utf8(folder)), 0);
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
