// The process layer's files against the system: tree removal that never follows a link out of
// the tree and clears what a tool made read-only; whole files replaced; exclusive private
// folders; the environment, and the running program's path, all under a non-ASCII path with
// blanks. Windows' rows: removal that waits for files others hold for a moment, reaches past 260
// characters and unlocks access lists; private folders and pipes for the user alone.

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
// Needs <windows.h> first.
#include <aclapi.h>
#include <io.h>
#include <sddl.h>
#else
#include <sys/stat.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "process/core/private_folder.h"
#include "process/environment.h"
#include "process/executable_path.h"
#include "process/file_descriptor.h"
#include "process/os_error.h"
#include "process/tree_removal.h"
#include "process/whole_file.h"
#include "tests/process/family.h"
#include "tests/process/probe.h"
#ifdef _WIN32
#include "process/win32/private_folder_security.h"
#endif

namespace {

namespace fs = std::filesystem;

/// A folder of its own under the temporary folder, whose name has blanks and non-ASCII letters.
class Scratch : public contract::ScratchFolder {
  public:
    Scratch() : ScratchFolder("vorl files \u00c5ngstr\u00f6m") {}
    std::string utf8(const fs::path& p) const { return contract::utf8_of(p); }
};

void write_file(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string contents_of(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

/// Every entry below `folder`, as "name" or "name/" for a folder, a link as "name@", sorted.
std::vector<std::string> tree_of(const fs::path& folder) {
    std::vector<std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        std::string name = contract::utf8_of(fs::relative(entry.path(), folder));
        std::replace(name.begin(), name.end(), '\\', '/');
        if (entry.is_symlink()) {
            name += "@";
        } else if (entry.is_directory()) {
            name += "/";
        }
        entries.push_back(name);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Links to a folder and a file outside, nested and at the top, are removed as links only, and
// what a tool made read-only goes too. A symbolic link needs Developer Mode or an administrator
// on Windows: without them the folder's link is a junction, which anyone may make, and the
// file's is left out.
TEST(RemoveTree, ClearsReadOnlyAndNeverFollowsALinkOut) {
    const Scratch scratch;
    const fs::path outside = scratch / "outside";
    fs::create_directories(outside / "inner");
    write_file(outside / "kept.txt", "kept");
    const std::vector<std::string> outside_before = tree_of(outside);
    const fs::path home = scratch / "home \u00fc";
    fs::create_directories(home / "deep" / "deeper");
    write_file(home / "deep" / "deeper" / "locked.txt", "x");
    contract::make_read_only(home / "deep" / "deeper" / "locked.txt");
    contract::make_read_only(home / "deep" / "deeper");
    contract::make_read_only(home / "deep");
    const bool folder_link = contract::make_folder_link(home / "outside", outside);
    const bool file_link = contract::make_file_link(home / "kept.txt", outside / "kept.txt");
    const bool top_link = contract::make_folder_link(scratch / "top link", outside);

    EXPECT_EQ(process::remove_tree(scratch.utf8(home)), 0);
    EXPECT_EQ(process::remove_tree(scratch.utf8(scratch / "top link")), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(home)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(scratch / "top link")));
    EXPECT_EQ(tree_of(outside), outside_before);
    EXPECT_EQ(contents_of(outside / "kept.txt"), "kept");
    // The links must have been made for the row to prove anything about them.
    EXPECT_TRUE(folder_link && top_link) << "could not make the folder links";
    EXPECT_TRUE(file_link || contract::holds_here(contract::Family::win32))
        << "could not make the file's link";
}

// A path that is already gone is nothing to remove.
TEST(RemoveTree, MissingPathIsDone) {
    const Scratch scratch;
    EXPECT_EQ(process::remove_tree(scratch.utf8(scratch / "never made")), 0);
    EXPECT_EQ(process::remove_tree(scratch.utf8(scratch / "no parent" / "x")), 0);
}

#ifdef _WIN32
// A junction, always, under a folder of its own: the kind a tool can always make on Windows (not
// under Wine).
TEST(RemoveTree, NeverFollowsAJunctionOut) {
    const Scratch scratch;
    const fs::path outside = scratch / "outside";
    fs::create_directories(outside / "inner");
    write_file(outside / "kept.txt", "kept");
    const fs::path home = scratch / "home \u00fc";
    fs::create_directories(home / "junctions");
    const bool junction =
        contract::make_junction(home / "junctions" / "out", outside) || contract::under_wine();
    const DWORD junction_error = ::GetLastError();
    EXPECT_EQ(process::remove_tree(scratch.utf8(home)), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(home)));
    EXPECT_TRUE(fs::exists(outside / "inner"));
    EXPECT_EQ(contents_of(outside / "kept.txt"), "kept");
    EXPECT_TRUE(junction) << "could not make the junction: " << junction_error;
}

/// Opens `file` with the sharing `share` on a thread of its own, as a virus scanner or a
/// process still ending does, and holds it until `held_for` has passed or release() is called.
class Holder {
  public:
    Holder(const fs::path& file, DWORD share, DWORD held_for_ms)
        : opened_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          release_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        thread_ = std::thread([this, file, share, held_for_ms] {
            const contract::Handle held(::CreateFileW(file.c_str(), GENERIC_READ, share, nullptr,
                                                      OPEN_EXISTING, 0, nullptr));
            ok_ = held.value != INVALID_HANDLE_VALUE;
            ::SetEvent(opened_.value);
            ::WaitForSingleObject(release_.value, held_for_ms);
        });
        ::WaitForSingleObject(opened_.value, INFINITE);
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    ~Holder() { release(); }

    bool ok() const { return ok_; }
    void release() {
        ::SetEvent(release_.value);
        if (thread_.joinable()) thread_.join();
    }

  private:
    contract::Handle opened_;
    contract::Handle release_;
    std::thread thread_;
    bool ok_ = false;
};

/// Whether nothing at all is at `path`, looked up in the \\?\ form, which reaches past 260
/// characters.
bool nothing_at(const fs::path& path) {
    return ::GetFileAttributesW((L"\\\\?\\" + path.wstring()).c_str()) == INVALID_FILE_ATTRIBUTES &&
           ::GetLastError() == ERROR_FILE_NOT_FOUND;
}

struct HeldFileRow {
    const char* name;
    DWORD share;
};

// A file that someone holds open for 300 ms is waited for: without FILE_SHARE_DELETE (a virus
// scanner) its deletion is refused meanwhile; with it (a process still ending) the deletion
// waits for the last handle where POSIX semantics are missing, and the folder with it.
TEST(RemoveTree, WaitsForAFileHeldForAMoment) {
    const std::vector<HeldFileRow> rows = {
        {"no delete sharing", FILE_SHARE_READ | FILE_SHARE_WRITE},
        {"no sharing at all", 0},
        {"delete sharing", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE},
    };
    for (const HeldFileRow& row : rows) {
        SCOPED_TRACE(row.name);
        const Scratch scratch;
        const fs::path home = scratch.path() / L".tmpH\u00e9ld1";
        fs::create_directories(home / L".claude" / L"inbox");
        const fs::path file = home / L".claude" / L"inbox" / L"fresh.json";
        write_file(file, "{}");
        const Holder holder(file, row.share, 300);
        ASSERT_TRUE(holder.ok()) << ::GetLastError();
        EXPECT_EQ(process::remove_tree(scratch.utf8(home)), 0);
        EXPECT_TRUE(nothing_at(home));
    }
}

// A file held for longer than the removal waits stops it, with the reason of that file, not
// the "not empty" of the folders above it; what else the tree held is gone.
TEST(RemoveTree, GivesUpOnAFileHeldForLongWithItsReason) {
    const Scratch scratch;
    const fs::path home = scratch.path() / L".tmpL\u00f6ng1";
    fs::create_directories(home / L"kept" / L"deeper");
    fs::create_directories(home / L"other");
    write_file(home / L"kept" / L"deeper" / L"held.txt", "x");
    write_file(home / L"other" / L"free.txt", "x");
    Holder holder(home / L"kept" / L"deeper" / L"held.txt", FILE_SHARE_READ, INFINITE);
    ASSERT_TRUE(holder.ok()) << ::GetLastError();
    EXPECT_EQ(process::remove_tree(scratch.utf8(home)), ERROR_SHARING_VIOLATION);
    EXPECT_TRUE(nothing_at(home / L"other"));
    holder.release();
    EXPECT_EQ(process::remove_tree(scratch.utf8(home)), 0);
    EXPECT_TRUE(nothing_at(home));
}

// A tree whose paths pass 260 characters, with read-only files at its bottom, goes whole: no
// entry past the limit is taken for gone while its folder is still there.
TEST(RemoveTree, ReachesPastMaxPath) {
    const Scratch scratch;
    const fs::path home = scratch.path() / L".tmpD\u00e9ep1";
    std::wstring deep = L"\\\\?\\" + home.wstring();
    ASSERT_TRUE(::CreateDirectoryW(deep.c_str(), nullptr));
    for (int level = 0; level < 6; ++level) {
        deep += L"\\" + std::wstring(50, static_cast<wchar_t>(L'a' + level));
        ASSERT_TRUE(::CreateDirectoryW(deep.c_str(), nullptr)) << ::GetLastError();
        for (const wchar_t* name : {L"\\one.txt", L"\\two.txt"}) {
            const contract::Handle file(::CreateFileW((deep + name).c_str(), GENERIC_WRITE, 0,
                                                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_READONLY,
                                                      nullptr));
            ASSERT_NE(file.value, INVALID_HANDLE_VALUE) << ::GetLastError();
        }
    }
    ASSERT_GT(deep.size(), 4U + MAX_PATH);
    EXPECT_EQ(process::remove_tree(scratch.utf8(home)), 0);
    EXPECT_TRUE(nothing_at(home));
}

// A target that a scanner holds without delete sharing for 300 ms is replaced once it lets go;
// one held for longer than the removal's budget is left as it was, with the reason, and no
// temporary file stays beside it.
TEST(WholeFile, ReplaceWaitsForATargetHeldForAMomentAndGivesUpOnALongHold) {
    const Scratch scratch;
    const fs::path target = scratch.path() / L"results é.json";
    write_file(target, "old");
    {
        const Holder holder(target, FILE_SHARE_READ | FILE_SHARE_WRITE, 300);
        ASSERT_TRUE(holder.ok()) << ::GetLastError();
        const process::Result<process::Done> replaced =
            process::replace_file(scratch.utf8(target), "new");
        EXPECT_TRUE(replaced.ok()) << (replaced.ok() ? "" : replaced.error().description);
    }
    EXPECT_EQ(contents_of(target), "new");
    {
        const Holder holder(target, FILE_SHARE_READ | FILE_SHARE_WRITE, INFINITE);
        ASSERT_TRUE(holder.ok()) << ::GetLastError();
        const process::Result<process::Done> refused =
            process::replace_file(scratch.utf8(target), "newer");
        ASSERT_FALSE(refused.ok());
        EXPECT_NE(refused.error().description.find("cannot write "), std::string::npos)
            << refused.error().description;
    }
    EXPECT_EQ(contents_of(target), "new");
    std::vector<fs::path> beside;
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch.path()))
        beside.push_back(entry.path().filename());
    EXPECT_EQ(beside, std::vector<fs::path>{target.filename()});
}

/// The SID of the user this process runs as.
std::vector<char> user_sid() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    const contract::Handle owned(token);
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
    const contract::Handle entry(::CreateFileW(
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
    if (contract::under_wine()) GTEST_SKIP() << "Wine keeps no access lists on files";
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

/// Gives `path` the protected access list `sddl`, as a tool that locks a file or folder does.
bool lock_with(const fs::path& path, const std::wstring& sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                                &descriptor, nullptr)) {
        return false;
    }
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL list = nullptr;
    ::GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted);
    const bool locked =
        ::SetNamedSecurityInfoW(const_cast<wchar_t*>(path.c_str()), SE_FILE_OBJECT,
                                DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                nullptr, nullptr, list, nullptr) == ERROR_SUCCESS;
    ::LocalFree(descriptor);
    return locked;
}

// A tree that a tool locked as `chmod -R 0500` does on POSIX (a protected access list that
// lets its owner read and enter, not delete or add) goes whole: the removal gives each entry it
// is refused the user's own list, as the owner may.
TEST(RemoveTree, UnlocksWhatAToolLockedWithAnAccessList) {
    if (contract::under_wine()) GTEST_SKIP() << "Wine keeps no access lists on files";
    const Scratch scratch;
    const fs::path home = scratch.path() / L".tmpLöck1";
    fs::create_directories(home / L"locked");
    write_file(home / L"locked" / L"inside.txt", "x");
    // Read, list and enter only, for the user alone: no DELETE, no FILE_DELETE_CHILD. (Not
    // for OWNER RIGHTS, which would take the owner's right to change the list away too.)
    std::vector<char> user = user_sid();
    wchar_t* user_text = nullptr;
    ASSERT_TRUE(::ConvertSidToStringSidW(user.data(), &user_text));
    const std::wstring read_only = L"D:P(A;;FRFX;;;" + std::wstring(user_text) + L")";
    ::LocalFree(user_text);
    ASSERT_TRUE(lock_with(home / L"locked" / L"inside.txt", read_only)) << ::GetLastError();
    ASSERT_TRUE(lock_with(home / L"locked", read_only)) << ::GetLastError();
    ASSERT_FALSE(::DeleteFileW((home / L"locked" / L"inside.txt").c_str()));
    EXPECT_EQ(process::remove_tree(scratch.utf8(home)), 0);
    EXPECT_TRUE(nothing_at(home));
}

// The children's pipes let in the user alone, as private folders do: the default list would
// let every local user open a pipe by its name.
TEST(ChildPipe, LetsInTheUserAlone) {
    if (contract::under_wine()) GTEST_SKIP() << "Wine keeps no access lists on pipes";
    auto pipe = process::FileDescriptor::pipe();
    ASSERT_TRUE(pipe.ok()) << pipe.error().description;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(
        ::GetSecurityInfo(reinterpret_cast<HANDLE>(::_get_osfhandle(pipe.value().first.get())),
                          SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr,
                          nullptr, &descriptor),
        static_cast<DWORD>(ERROR_SUCCESS));
    const AccessList list = access_list_in(descriptor);
    ::LocalFree(descriptor);
    expect_user_alone(list, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
}

#endif

// A whole file is replaced at once, and nothing stays beside it.
TEST(WholeFile, ReplaceWritesTheWholeFileAndLeavesNothingBeside) {
    const Scratch scratch;
    const fs::path target = scratch / "results \u00e9.json";
    for (const char* text : {"first", "second, longer", ""}) {
        const process::Result<process::Done> replaced =
            process::replace_file(scratch.utf8(target), text);
        ASSERT_TRUE(replaced.ok()) << replaced.error().description;
        EXPECT_EQ(contents_of(target), text);
        const process::Result<std::string> read = process::read_whole_file(scratch.utf8(target));
        ASSERT_TRUE(read.ok()) << read.error().description;
        EXPECT_EQ(read.value(), text);
    }
    EXPECT_EQ(tree_of(scratch.path()), std::vector<std::string>{"results \u00e9.json"});
}

#ifndef _WIN32
// A private folder lets in its owner alone, whatever the umask lets through.
TEST(PrivateFolder, LetsInTheUserAlone) {
    const Scratch scratch;
    const fs::path folder = scratch / ".tmpPr\u00efv1";
    const mode_t old_mask = ::umask(0);
    const int made = process::make_private_folder(scratch.utf8(folder));
    ::umask(old_mask);
    ASSERT_EQ(made, 0);
    struct stat status {};
    ASSERT_EQ(::stat(folder.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0700u);
}
#endif

TEST(PrivateFolder, IsMadeOnlyWhereNothingIs) {
    const Scratch scratch;
    const std::string folder = scratch.utf8(scratch / ".tmp\u00e9A1b2C");
    EXPECT_FALSE(process::something_at(folder));
    EXPECT_EQ(process::make_private_folder(folder), 0);
    EXPECT_TRUE(process::something_at(folder));
    EXPECT_EQ(process::make_private_folder(folder),
              process::error_code(process::CommonError::exists));
    EXPECT_EQ(process::remove_empty_folder(folder), 0);
}

// A set variable gives its value, an empty one too; an unset one gives none.
TEST(Environment, TellsAnEmptyValueFromNone) {
    const contract::ScopedVariable set("VORL_TEST_\u00c9", "Zo\u00eb \\ \"x\"");
    const contract::ScopedVariable empty("VORL_TEST_EMPTY", "");
    const contract::ScopedVariable none("VORL_TEST_NONE", std::nullopt);
    EXPECT_EQ(process::environment_variable("VORL_TEST_\u00c9"), "Zo\u00eb \\ \"x\"");
    EXPECT_EQ(process::environment_variable("VORL_TEST_EMPTY"), "");
    EXPECT_EQ(process::environment_variable("VORL_TEST_NONE"), std::nullopt);
}

TEST(RunningExecutable, IsThisProgram) {
    const fs::path self = contract::path_of(process::running_executable());
    EXPECT_TRUE(self.is_absolute());
    EXPECT_EQ(contract::utf8_of(self.stem()), "process_tests");
}

}  // namespace
