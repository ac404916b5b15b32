// What a crash or a race leaves behind: messages are never lost, debris does not stay.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "suite/fixture/vorl_exe.h"
#include "tests/vorl/vorl_runs.h"
#include "vorl/process_stamp.h"

namespace vorl_test {
namespace {

using namespace std::chrono_literals;

/// A pid no process can have: far above any pid_max the kernel allows.
constexpr long dead_pid = 2147483646;

/// The hidden entries of `dir` whose names start with `prefix`.
std::vector<std::string> entries_starting(const std::filesystem::path& dir,
                                          const std::string& prefix) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(prefix)) names.push_back(name);
    }
    return names;
}

/// Writes a message file as the tool stores it: sender line, then the body.
void plant_file(const std::filesystem::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// A poller killed while its reader stalls leaves a claim; the next poll puts the message
// back and prints it whole.
TEST(Recovery, MessageOfAKilledPollerIsDeliveredAgain) {
    const ToolHome home;
    home.run({"setup", "p"});
    // Larger than a pipe holds, so the poller blocks while printing it.
    std::string body(std::size_t{300} * 1024, 'b');
    body += "end\n";
    ASSERT_EQ(home.run({"deliver", "p", "f"}, body).exit_code(), 0);
    auto spawned = process::Subprocess::spawn(process::SpawnPlan{
        std::string(fixture::VORL_EXE), {"poll", "p"}, home.environment(std::nullopt), true});
    ASSERT_TRUE(spawned.ok());
    process::Subprocess stalled = std::move(spawned).value();
    const auto deadline = std::chrono::steady_clock::now() + at_most;
    while (entries_starting(home.perch_dir("p"), ".claimed-").empty() &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_EQ(entries_starting(home.perch_dir("p"), ".claimed-").size(), 1u);
    ASSERT_TRUE(stalled.kill().ok());
    ASSERT_TRUE(stalled.wait().ok());

    const auto again = home.run({"poll", "p", "--timeout", "5"});
    EXPECT_EQ(again.exit_code(), 0) << again.stderr_bytes;
    EXPECT_EQ(again.stdout_bytes, "__REPLY_TO__:f\n" + body);
    EXPECT_EQ(entries_starting(home.perch_dir("p"), ".claimed-"), std::vector<std::string>{});
    EXPECT_EQ(home.inbox_files("p"), std::vector<std::string>{});
}

// A claim is returned only when its owner is gone: a dead pid, or a live pid that started
// at another time (reused). A claim of a running process (this test, holding it as a claimer
// does) is left to it.
TEST(Recovery, ClaimsReturnOnlyWhenTheirOwnerEnded) {
    const vorl::ProcessStamp self = vorl::current_process_stamp();
    const std::string me = std::to_string(self.pid);
    const struct {
        std::string owner;
        bool returned;
    } cases[] = {
        {std::to_string(dead_pid) + "-" + std::to_string(self.start_ticks), true},
        {me + "-" + std::to_string(self.start_ticks + 1), true},
        {me + "-" + std::to_string(self.start_ticks), false},
    };
    for (const auto& c : cases) {
        const ToolHome home;
        home.run({"setup", "p"});
        const std::string name = "00000000000000000001-0000000001-00000001.msg";
        const std::string claim = ".claimed-" + c.owner + "-1-" + name;
        plant_file(home.perch_dir("p") / claim, "f\nheld\n");
        const vorl::UniqueHandle held(::open((home.perch_dir("p") / claim).c_str(), O_RDONLY));
        ASSERT_TRUE(held.is_open());
        if (!c.returned) vorl::hold_claim(held.get());
        const auto out = home.run({"poll", "p", "--timeout", "0.3"});
        if (c.returned) {
            EXPECT_EQ(out.exit_code(), 0) << claim << out.stderr_bytes;
            EXPECT_EQ(out.stdout_bytes, "__REPLY_TO__:f\nheld\n") << claim;
        } else {
            EXPECT_EQ(out.exit_code(), 3) << claim << out.stderr_bytes;
            EXPECT_TRUE(std::filesystem::exists(home.perch_dir("p") / claim)) << claim;
        }
    }
}

// Files a dead writer left half-written are removed by the next command that looks; those of
// a running writer stay.
TEST(Recovery, LeftoversOfDeadWritersAreSwept) {
    const ToolHome home;
    home.run({"setup", "p"});
    const vorl::ProcessStamp self = vorl::current_process_stamp();
    const std::string live = std::to_string(self.pid) + "-" + std::to_string(self.start_ticks);
    const std::string dead = std::to_string(dead_pid) + "-7";
    const auto perch = home.perch_dir("p");
    plant_file(perch / (".incoming-" + dead + "-1-00000000000000000001-1-1.msg"), "f\nhalf");
    plant_file(perch / (".tmp-" + dead + "-2-info.json"), "{");
    plant_file(perch / (".incoming-" + live + "-3-00000000000000000002-1-1.msg"), "f\nbusy");
    EXPECT_EQ(home.run({"deliver", "p", "f"}, "new\n").exit_code(), 0);
    EXPECT_EQ(entries_starting(perch, ".tmp-"), std::vector<std::string>{});
    EXPECT_EQ(entries_starting(perch, ".incoming-"),
              std::vector<std::string>{".incoming-" + live + "-3-00000000000000000002-1-1.msg"});
}

// A perch folder without its record (a setup that failed half-way) is no perch: it takes no
// message; setup then makes it whole. Half-built perches of dead processes are swept.
TEST(Recovery, AHalfMadePerchTakesNoMessage) {
    const ToolHome home;
    std::filesystem::create_directories(home.perch_dir("half") / "inbox");
    const auto building =
        home.data_home() / "vorlery" / (".new-" + std::to_string(dead_pid) + "-1-1-half");
    std::filesystem::create_directories(building / "inbox");
    const auto refused = home.run({"deliver", "half", "f"}, "lost?\n");
    EXPECT_EQ(refused.exit_code(), 1);
    EXPECT_TRUE(contains(refused.stderr_bytes, "NO_PERCH:half")) << refused.stderr_bytes;
    EXPECT_EQ(home.inbox_files("half"), std::vector<std::string>{});
    EXPECT_EQ(home.run({"setup", "half"}).exit_code(), 0);
    EXPECT_FALSE(std::filesystem::exists(building));
    EXPECT_EQ(home.run({"deliver", "half", "f"}, "kept\n").exit_code(), 0);
    EXPECT_EQ(home.run({"poll", "half"}).stdout_bytes, "__REPLY_TO__:f\nkept\n");
}

// stop racing setup and deliver on the same perch always finishes, and leaves no tombstone;
// stop --all also removes tombstones left by others.
TEST(Recovery, StopLeavesNoTombstone) {
    const ToolHome home;
    constexpr int rounds = 40;
    {
        std::vector<std::jthread> threads;
        threads.emplace_back([&] {
            for (int i = 0; i < rounds; ++i) {
                const auto out = home.run({"stop", "busy"});
                if (out.exit_code() != 0) ADD_FAILURE() << "stop failed: " << out.stderr_bytes;
            }
        });
        threads.emplace_back([&] {
            for (int i = 0; i < rounds; ++i) {
                const auto out = home.run({"setup", "busy"});
                if (out.exit_code() != 0) ADD_FAILURE() << "setup failed: " << out.stderr_bytes;
            }
        });
        threads.emplace_back([&] {
            for (int i = 0; i < rounds; ++i) home.run({"deliver", "busy", "f"}, "x\n");
        });
    }
    const auto registry = home.data_home() / "vorlery";
    EXPECT_EQ(entries_starting(registry, ".stopped-"), std::vector<std::string>{});
    const vorl::ProcessStamp self = vorl::current_process_stamp();
    const auto left = registry / (".stopped-" + std::to_string(self.pid) + "-" +
                                  std::to_string(self.start_ticks) + "-1-busy");
    std::filesystem::create_directories(left / "inbox");
    const auto out = home.run({"stop", "--all"});
    EXPECT_EQ(out.exit_code(), 0) << out.stderr_bytes;
    EXPECT_EQ(std::filesystem::exists(registry) ? entries_starting(registry, "")
                                                : std::vector<std::string>{},
              std::vector<std::string>{});
}

}  // namespace
}  // namespace vorl_test
