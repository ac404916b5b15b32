// Windows only: the tool's renames and removals against files that another program holds open
// without delete sharing, as virus scanners and indexers do with fresh files. Cross-built and run
// under Wine with the core tests.

#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/vorl/platform_scratch.h"
#include "vorl/host.h"
#include "vorl/private_files.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

using platform_tests::Scratch;

/// Holds `file` open for reading, without delete sharing, on a thread of its own until
/// `held_for` has passed or the holder goes.
class Holder {
  public:
    Holder(const fs::path& file, std::chrono::milliseconds held_for)
        : release_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        const HANDLE opened = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread_ = std::thread([this, file, held_for, opened] {
            const HANDLE held =
                ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
            ok_ = held != INVALID_HANDLE_VALUE;
            ::SetEvent(opened);
            ::WaitForSingleObject(release_, static_cast<DWORD>(held_for.count()));
            if (ok_) ::CloseHandle(held);
        });
        ::WaitForSingleObject(opened, INFINITE);
        ::CloseHandle(opened);
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    ~Holder() {
        ::SetEvent(release_);
        thread_.join();
        ::CloseHandle(release_);
    }
    bool ok() const { return ok_; }

  private:
    HANDLE release_;
    std::thread thread_;
    bool ok_ = false;
};

constexpr std::chrono::milliseconds kMoment(300);
constexpr std::chrono::milliseconds kLong(60'000);

// A claim, a rename into place and a removal that meet a file held for a moment go ahead once
// it is let go.
TEST(HeldFiles, RenamesAndRemovalsWaitForAMomentaryHold) {
    const Scratch scratch;
    const fs::path message = scratch.path() / "message";
    vorl::write_new_private_file(message, "m");
    {
        const Holder holder(message, kMoment);
        ASSERT_TRUE(holder.ok());
        EXPECT_TRUE(vorl::rename_entry(message, scratch.path() / "claimed")) << errno;
    }
    {
        const Holder holder(scratch.path() / "claimed", kMoment);
        ASSERT_TRUE(holder.ok());
        EXPECT_TRUE(vorl::remove_file(scratch.path() / "claimed")) << errno;
    }
    EXPECT_EQ(vorl::entry_kind(scratch.path() / "claimed"), vorl::EntryKind::none);
}

// A hold that outlasts the retrying leaves the file where it was, and the reason says that
// another program has it open, not that permission is lacking.
TEST(HeldFiles, AHoldThatLastsIsNamedAsSuch) {
    const Scratch scratch;
    const fs::path message = scratch.path() / "message";
    vorl::write_new_private_file(message, "m");
    const Holder holder(message, kLong);
    ASSERT_TRUE(holder.ok());
    EXPECT_FALSE(vorl::rename_entry(message, scratch.path() / "claimed"));
    const int error = errno;
    EXPECT_NE(error, EACCES);
    EXPECT_NE(vorl::describe_system_error(error), vorl::describe_system_error(EACCES));
    EXPECT_EQ(vorl::entry_kind(message), vorl::EntryKind::regular_file);
}

// A tree with many held files gives up after the retrying time once, not once for each file.
TEST(HeldFiles, ATreeIsRetriedForOneTimeInAll) {
    const Scratch scratch;
    const fs::path tree = scratch.path() / "tree";
    vorl::make_private_dir(tree);
    std::vector<std::unique_ptr<Holder>> holders;
    for (int i = 0; i < 6; ++i) {
        const fs::path file = tree / ("held-" + std::to_string(i));
        vorl::write_new_private_file(file, "x");
        holders.push_back(std::make_unique<Holder>(file, kLong));
        ASSERT_TRUE(holders.back()->ok());
    }
    const auto start = std::chrono::steady_clock::now();
    EXPECT_NE(vorl::remove_tree(tree), 0);
    // About a second; a second for each file would be six.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
}

}  // namespace
