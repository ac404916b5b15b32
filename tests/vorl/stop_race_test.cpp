// The races stop settles, each forced at the point where another process can step in, with a
// double in place of the file call there: the same cases on Linux, on the portable POSIX build
// and on Windows, where this file is cross-built and run under Wine.
#include <gtest/gtest.h>

#include <cerrno>

#include "tests/vorl/platform_scratch.h"
#include "vorl/body_spool.h"
#include "vorl/host.h"
#include "vorl/inbox.h"
#include "vorl/path_text.h"
#include "vorl/registry.h"
#include "vorl/tool_error.h"

namespace {

namespace fs = std::filesystem;

using platform_tests::Scratch;

vorl::PerchRecord listener(const std::string& id) {
    vorl::PerchRecord record;
    record.vorl_id = id;
    record.pid = 1;
    record.started = "2026-01-01T00:00:00Z";
    return record;
}

/// What `step` returns; a ToolError it throws becomes a test failure that carries its message.
template <typename Step>
bool without_tool_error(Step step) {
    try {
        return step();
    } catch (const vorl::ToolError& error) {
        ADD_FAILURE() << error.message;
        return false;
    }
}

std::vector<std::string> registry_entries(const Scratch& scratch) {
    return vorl::sorted_entry_names(scratch.path() / "vorlery",
                                    [](std::string_view) { return true; });
}

// A writer that held the perch open may add an entry to the tombstone after stop listed it:
// stop empties the tombstone again until it is gone. One that never stops refilling it ends
// stop with the reason, naming the tombstone.
TEST(StopRaces, ARefilledTombstoneIsEmptiedAgain) {
    for (const bool keeps_refilling : {false, true}) {
        const Scratch scratch;
        int calls = 0;
        fs::path removed;
        const vorl::Registry registry(scratch.path(), [&](const fs::path& tombstone) {
            removed = tombstone;
            if (++calls == 1 || keeps_refilling) {
                vorl::write_new_private_file(
                    tombstone / "inbox" / ("late-" + std::to_string(calls)), "");
                return ENOTEMPTY;
            }
            return vorl::remove_tree(tombstone);
        });
        registry.register_perch(listener("p"));
        if (!keeps_refilling) {
            EXPECT_TRUE(without_tool_error([&] { return registry.remove_perch("p"); }));
            EXPECT_EQ(calls, 2);
            EXPECT_EQ(registry_entries(scratch), std::vector<std::string>{});
            continue;
        }
        try {
            registry.remove_perch("p");
            ADD_FAILURE() << "stop ended although its tombstone stayed";
        } catch (const vorl::ToolError& error) {
            EXPECT_EQ(error.message, "cannot remove " + vorl::path_text(removed) + ": " +
                                         vorl::describe_system_error(ENOTEMPTY));
        }
        EXPECT_GT(calls, 2);
        EXPECT_FALSE(registry.has_perch("p"));
        vorl::remove_tree(removed);
    }
}

// stop renames the perch away after a message was written beside its inbox and before it was
// filed: the store answers "no such perch" and leaves nothing behind.
TEST(StopRaces, AStoreOvertakenByStopFindsNoPerch) {
    const Scratch scratch;
    const vorl::Registry registry(scratch.path());
    registry.register_perch(listener("p"));
    bool stopped = false;
    const vorl::Inbox inbox(registry.perch_dir("p"), [&](const fs::path& from, const fs::path& to) {
        stopped = without_tool_error([&] { return registry.remove_perch("p"); });
        return vorl::rename_entry(from, to);
    });
    EXPECT_FALSE(without_tool_error(
        [&] { return inbox.store("f", vorl::BodySpool::from_text("body\n"), false); }));
    EXPECT_TRUE(stopped);
    EXPECT_EQ(registry_entries(scratch), std::vector<std::string>{});
}

}  // namespace
