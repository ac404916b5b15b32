// What a crash or a race leaves behind: messages are never lost, debris does not stay.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "suite/fixture/vorl_exe.h"
#include "tests/support/file_text.h"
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

/// A child of this test that is running (paused) or, with `ended`, a zombie: it exited and is
/// not reaped until the test lets it go.
class ChildProcess {
  public:
    explicit ChildProcess(bool ended) : pid_(::fork()) {
        if (pid_ == 0) {
            if (!ended) ::pause();
            ::_exit(0);
        }
    }
    ~ChildProcess() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }

  private:
    pid_t pid_;
};

/// Fields 3 (state) and 22 (start time) of /proc/PID/stat, read here without the tool's code.
std::pair<char, std::string> proc_state_and_start(pid_t pid) {
    const std::string stat = support::read_file("/proc/" + std::to_string(pid) + "/stat");
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::vector<std::string> values;
    for (std::string value; fields >> value;) values.push_back(value);
    return {values.at(0).at(0), values.at(19)};
}

/// Waits until the child has ended and is a zombie.
void await_zombie(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + at_most;
    while (proc_state_and_start(pid).first != 'Z' && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(proc_state_and_start(pid).first, 'Z');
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

// An owner is the pid and the start time /proc keeps for it (field 22 of /proc/PID/stat): a
// claim named so for a running process is left to it; a zombie has ended, so its claim comes
// back and cleanup-session removes its perch, while a running pid's perch stays.
TEST(Recovery, OwnersAreToldByTheirProcStartTime) {
    if (vorl::current_process_stamp().start_ticks == 0) GTEST_SKIP() << "no start times here";
    const ChildProcess running(false);
    const ChildProcess zombie(true);
    await_zombie(zombie.pid());
    const struct {
        pid_t owner;
        bool returned;
    } cases[] = {{running.pid(), false}, {zombie.pid(), true}};
    for (const auto& c : cases) {
        const ToolHome home;
        home.run({"setup", "p"});
        const std::string claim = ".claimed-" + std::to_string(c.owner) + "-" +
                                  proc_state_and_start(c.owner).second +
                                  "-1-00000000000000000001-0000000001-00000001.msg";
        plant_file(home.perch_dir("p") / claim, "f\nheld\n");
        const auto out = home.run({"poll", "p", "--timeout", "0.3"});
        EXPECT_EQ(out.exit_code(), c.returned ? 0 : 3) << claim << out.stderr_bytes;
        EXPECT_EQ(std::filesystem::exists(home.perch_dir("p") / claim), !c.returned) << claim;
    }
    const ToolHome home;
    home.seed_perch("running", record_json("running", running.pid(), "", "listener"));
    home.seed_perch("zombie", record_json("zombie", zombie.pid(), "", "listener"));
    const auto out = home.run({"cleanup-session"});
    EXPECT_EQ(out.stderr_bytes, "CLEANED:zombie\nCLEANUP:1 removed\n");
    EXPECT_EQ(entries_starting(home.data_home() / "vorlery", ""),
              std::vector<std::string>{"running"});
}

// A poller whose standard output was closed ends with exit 1 and the reason, not by SIGPIPE,
// and the message it had claimed is back in the inbox at once.
TEST(Recovery, AClosedOutputPutsTheClaimBack) {
    const ToolHome home;
    home.run({"setup", "p"});
    // Bounded, so that a poller the message never reaches ends too.
    auto spawned = process::Subprocess::spawn(process::SpawnPlan{std::string(fixture::VORL_EXE),
                                                                 {"poll", "p", "--timeout", "10"},
                                                                 home.environment(std::nullopt),
                                                                 true});
    ASSERT_TRUE(spawned.ok());
    process::Subprocess poller = std::move(spawned).value();
    poller.stdin_pipe().close();
    // Closed before the message exists: whenever the poller prints it, its output is gone.
    poller.stdout_pipe().close();
    ASSERT_EQ(home.run({"deliver", "p", "f"}, "kept\n").exit_code(), 0);
    std::string err;
    char buffer[4096];
    for (ssize_t n; (n = ::read(poller.stderr_pipe().get(), buffer, sizeof buffer)) > 0;) {
        err.append(buffer, static_cast<std::size_t>(n));
    }
    const auto status = poller.wait();
    ASSERT_TRUE(status.ok());
    EXPECT_EQ(status.value().code(), std::optional<int>(1)) << err;
    EXPECT_TRUE(err.ends_with("\ncannot write standard output: Broken pipe\n") ||
                err == "cannot write standard output: Broken pipe\n")
        << err;
    EXPECT_EQ(home.inbox_files("p").size(), 1u);
    EXPECT_EQ(entries_starting(home.perch_dir("p"), ".claimed-"), std::vector<std::string>{});
    EXPECT_EQ(home.run({"poll", "p", "--timeout", "5"}).stdout_bytes, "__REPLY_TO__:f\nkept\n");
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
    plant_file(perch / (".tmp-" + live + "-4-ready"), "");
    EXPECT_EQ(home.run({"deliver", "p", "f"}, "new\n").exit_code(), 0);
    EXPECT_EQ(entries_starting(perch, ".tmp-"),
              std::vector<std::string>{".tmp-" + live + "-4-ready"});
    EXPECT_EQ(entries_starting(perch, ".incoming-"),
              std::vector<std::string>{".incoming-" + live + "-3-00000000000000000002-1-1.msg"});
}

// Half-built perches and tombstones are swept by setup, stop and cleanup-session only when
// their maker has ended: those of a setup or stop still running elsewhere stay.
TEST(Recovery, DebrisOfARunningProcessStays) {
    const vorl::ProcessStamp self = vorl::current_process_stamp();
    const std::string live = std::to_string(self.pid) + "-" + std::to_string(self.start_ticks);
    const std::string dead = std::to_string(dead_pid) + "-7";
    const std::vector<std::string> kept{".new-" + live + "-1-q", ".stopped-" + live + "-2-q"};
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"setup", "other"}, {"stop", "other"}, {"cleanup-session"}}) {
        const ToolHome home;
        home.run({"setup", "p"});
        const auto registry = home.data_home() / "vorlery";
        for (const std::string& name :
             {kept[0], kept[1], ".new-" + dead + "-3-q", ".stopped-" + dead + "-4-q"}) {
            std::filesystem::create_directories(registry / name / "inbox");
        }
        const auto out = home.run(args);
        EXPECT_EQ(out.exit_code(), 0) << ::testing::PrintToString(args) << out.stderr_bytes;
        auto left = entries_starting(registry, ".");
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, kept) << ::testing::PrintToString(args);
    }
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
