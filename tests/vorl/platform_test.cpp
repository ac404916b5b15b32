// The tool's platform layer, called directly: the same cases on Linux, on the portable POSIX
// build and on Windows, where this file is cross-built and run under Wine.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <thread>

#include "tests/vorl/platform_scratch.h"
#include "vorl/host.h"
#include "vorl/inbox_watch.h"
#include "vorl/path_text.h"
#include "vorl/private_files.h"
#include "vorl/process_stamp.h"
#include "vorl/tool_error.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

using platform_tests::Scratch;

std::string content_of(const fs::path& path) {
    std::string text;
    std::string problem;
    EXPECT_TRUE(vorl::read_small_file(path, 1 << 20, text, problem)) << problem;
    return text;
}

/// Makes a symbolic link, or says why the system would not (Windows without the privilege).
bool make_link(const fs::path& target, const fs::path& link) {
    std::error_code error;
    if (fs::is_directory(target)) {
        fs::create_directory_symlink(target, link, error);
    } else {
        fs::create_symlink(target, link, error);
    }
    return !error;
}

// A stamp tells this process from an ended one and from a later process with its pid.
TEST(Platform, StampsTellRunningProcessesApart) {
    const vorl::ProcessStamp self = vorl::current_process_stamp();
    EXPECT_EQ(self.pid, vorl::current_process_id());
    EXPECT_TRUE(vorl::is_running(self));
    EXPECT_TRUE(vorl::is_running({self.pid, 0}));
    if (self.start_ticks != 0) {
        EXPECT_FALSE(vorl::is_running({self.pid, self.start_ticks + 1}));
    }
    for (const long pid : {0L, -1L, 2147483646L}) {
        EXPECT_FALSE(vorl::is_running({pid, 0})) << pid;
    }
    // A process started from outside Windows (from Linux under Wine) has no parent of its own.
    EXPECT_NE(vorl::parent_process_id(), self.pid);
    const std::string name = vorl::unique_name_part() + "-x";
    std::string_view rest;
    const auto parsed = vorl::parse_unique_name_part(name, rest);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, self);
    EXPECT_EQ(rest, "x");
}

// A record is replaced whole, and a link in its place is replaced, not written through.
TEST(Platform, AtomicReplaceNeverFollowsALink) {
    const Scratch scratch;
    const fs::path target = scratch.path() / "info.json";
    vorl::write_private_file_atomically(target, "first");
    vorl::write_private_file_atomically(target, "second");
    EXPECT_EQ(content_of(target), "second");
    const fs::path outside = scratch.path() / "outside";
    vorl::write_new_private_file(outside, "untouched");
    const fs::path linked = scratch.path() / "linked";
    if (!make_link(outside, linked)) GTEST_SKIP() << "this system makes no symbolic links";
    vorl::write_private_file_atomically(linked, "new");
    EXPECT_EQ(content_of(outside), "untouched");
    EXPECT_EQ(vorl::entry_kind(linked), vorl::EntryKind::regular_file);
    EXPECT_EQ(content_of(linked), "new");
}

// Only regular files are read: a folder, or a link anywhere below the open folder, is refused
// with a reason that names it; a missing file is no problem of its own.
TEST(Platform, ReadsOnlyRegularFilesThroughNoLink) {
    const Scratch scratch;
    vorl::make_private_dir(scratch.path() / "perch");
    vorl::write_new_private_file(scratch.path() / "perch" / "info.json", "{}");
    const auto folder = vorl::Folder::open(scratch.path());
    ASSERT_TRUE(folder);
    std::string text;
    std::string problem;
    EXPECT_TRUE(folder->read_small_file("perch/info.json", 100, text, problem)) << problem;
    EXPECT_EQ(text, "{}");
    EXPECT_FALSE(folder->read_small_file("perch/info.json", 1, text, problem));
    EXPECT_NE(problem.find("larger than 1 bytes"), std::string::npos) << problem;
    EXPECT_FALSE(folder->read_small_file("perch/missing", 100, text, problem));
    EXPECT_EQ(problem, "");
    EXPECT_FALSE(folder->read_small_file("perch", 100, text, problem));
    EXPECT_NE(problem.find("perch"), std::string::npos) << problem;
    if (!make_link(scratch.path() / "perch", scratch.path() / "linked") ||
        !make_link(scratch.path() / "perch" / "info.json", scratch.path() / "record")) {
        GTEST_SKIP() << "this system makes no symbolic links";
    }
    for (const std::string relative : {"linked/info.json", "record"}) {
        EXPECT_FALSE(folder->read_small_file(relative, 100, text, problem)) << relative;
        EXPECT_NE(problem, "") << relative;
    }
    EXPECT_EQ(folder->sorted_entry_names([](std::string_view) { return true; }),
              (std::vector<std::string>{"linked", "perch", "record"}));
}

// Removing a tree removes a link in it, never what the link names.
TEST(Platform, RemovingATreeLeavesWhatLinksName) {
    const Scratch scratch;
    const fs::path outside = scratch.path() / "outside";
    vorl::make_private_dir(outside);
    vorl::write_new_private_file(outside / "kept", "kept");
    const fs::path tree = scratch.path() / "tree";
    vorl::make_private_dirs(tree / "deep" / "er");
    vorl::write_new_private_file(tree / "deep" / "file", "x");
    const bool linked = make_link(outside, tree / "deep" / "er" / "link");
    EXPECT_EQ(vorl::remove_tree(tree), 0);
    EXPECT_EQ(vorl::entry_kind(tree), vorl::EntryKind::none);
    EXPECT_EQ(content_of(outside / "kept"), "kept");
    if (!linked) GTEST_SKIP() << "this system makes no symbolic links";
}

// Of two renames of one entry the first wins and the second finds it gone; a folder in the
// way is never replaced.
TEST(Platform, RenamesMoveOneEntryOnce) {
    const Scratch scratch;
    vorl::write_new_private_file(scratch.path() / "message", "m");
    EXPECT_TRUE(vorl::rename_entry(scratch.path() / "message", scratch.path() / "claimed"));
    EXPECT_FALSE(vorl::rename_entry(scratch.path() / "message", scratch.path() / "other"));
    EXPECT_EQ(errno, ENOENT);
    vorl::make_private_dir(scratch.path() / "a");
    vorl::make_private_dir(scratch.path() / "b");
    vorl::write_new_private_file(scratch.path() / "b" / "inside", "");
    EXPECT_FALSE(vorl::rename_entry(scratch.path() / "a", scratch.path() / "b"));
    EXPECT_TRUE(errno == EEXIST || errno == ENOTEMPTY) << errno;
    EXPECT_THROW(vorl::write_new_private_file(scratch.path() / "claimed", "again"),
                 vorl::ToolError);
}

// Names are UTF-8 inside the tool and reach the system whole, whatever their letters.
TEST(Platform, NamesKeepEveryLetter) {
    const Scratch scratch;
    const std::string name = "J\xc3\xb6rg \xe5\xb1\xb1\xe7\x94\xb0 \xf0\x9f\x90\xa6";
    const fs::path folder = scratch.path() / vorl::path_from_utf8(name);
    vorl::make_private_dirs(folder / "inner");
    vorl::write_new_private_file(folder / "inner" / "file", "letters");
    EXPECT_EQ(content_of(folder / "inner" / "file"), "letters");
    EXPECT_EQ(vorl::sorted_entry_names(scratch.path(), [](std::string_view) { return true; }),
              std::vector<std::string>{name});
    // As the system's file calls take it (on Windows "\\?\C:\..."), and as messages show it.
    const std::string shown = vorl::path_text(vorl::file_system_path(folder));
    EXPECT_EQ(shown.substr(shown.size() - name.size()), name);
    EXPECT_FALSE(shown.starts_with(R"(\\?\)")) << shown;
    EXPECT_EQ(content_of(vorl::file_system_path(folder) / "inner" / "file"), "letters");
}

/// A perch folder with an inbox, as the watch expects it.
fs::path make_perch(const Scratch& scratch) {
    const fs::path perch = scratch.path() / "perch";
    vorl::make_private_dirs(perch / "inbox");
    return perch;
}

// A waiting poller is woken by a message that arrives after the watch started, and learns
// when its perch was renamed away; without either its wait runs to the deadline.
TEST(Platform, WatchWakesForMessagesAndStops) {
    const Scratch scratch;
    const fs::path perch = make_perch(scratch);
    auto watch = vorl::InboxWatch::start(perch);
    ASSERT_TRUE(watch);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(watch->wait(started + 200ms), vorl::WakeReason::timed_out);
    EXPECT_GE(std::chrono::steady_clock::now() - started, 200ms);

    std::jthread sender([&] {
        std::this_thread::sleep_for(100ms);
        vorl::write_new_private_file(perch / "incoming", "f\nbody");
        vorl::rename_entry(perch / "incoming", perch / "inbox" / "00000000000000000001-1-1.msg");
        vorl::wake_waiting_pollers(perch);
    });
    EXPECT_EQ(watch->wait(std::chrono::steady_clock::now() + 10s),
              vorl::WakeReason::message_arrived);
    sender.join();

    const fs::path tombstone = scratch.path() / ".stopped-perch";
    ASSERT_TRUE(vorl::rename_entry(perch, tombstone));
    vorl::wake_waiting_pollers(tombstone);
    EXPECT_EQ(watch->wait(std::chrono::steady_clock::now() + 10s), vorl::WakeReason::perch_stopped);
}

// A perch that is gone gives no watch; a watch leaves nothing behind in its perch.
TEST(Platform, WatchNeedsAPerchAndLeavesNothing) {
    const Scratch scratch;
    EXPECT_FALSE(vorl::InboxWatch::start(scratch.path() / "missing"));
    const fs::path perch = make_perch(scratch);
    { const auto watch = vorl::InboxWatch::start(perch); }
    EXPECT_EQ(vorl::sorted_entry_names(perch, [](std::string_view) { return true; }),
              std::vector<std::string>{"inbox"});
}

}  // namespace
