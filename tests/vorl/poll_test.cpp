// poll as a running process: what it prints, when it wakes, and how it ends.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "process/environment.h"
#include "tests/support/file_text.h"
#include "tests/vorl/vorl_runs.h"

namespace vorl_test {
namespace {

using namespace std::chrono_literals;

/// Long enough for a poller to notice, short enough to keep the tests quick.
constexpr auto stays_idle = 300ms;

// Pending messages are printed oldest first, deferred ones included, and removed.
TEST(Poll, PrintsEveryPendingMessageInOrder) {
    const ToolHome home;
    home.run({"setup", "p"});
    home.run({"send", "p", "a"}, "first\n");
    home.run({"send", "p", "b", "--deferred"}, "second");
    home.run({"deliver", "p", "c"}, "third\n");
    const auto out = home.run({"poll", "p", "--timeout", "5"});
    EXPECT_EQ(out.exit_code(), 0);
    EXPECT_EQ(out.stdout_bytes,
              "__REPLY_TO__:a\nfirst\n__REPLY_TO__:b\nsecond\n__REPLY_TO__:c\nthird\n");
    EXPECT_EQ(home.inbox_files("p"), std::vector<std::string>{});
}

// A deferred message does not end a waiting poll; a normal one ends it with both printed.
TEST(Poll, OnlyANormalMessageWakesAWaitingPoll) {
    const ToolHome home;
    BackgroundRun poll(home, {"poll", "parent", "--setup"});
    ASSERT_TRUE(poll.wait_for_stderr("WAITING:parent", at_most));
    const auto deferred = home.run({"send", "parent", "notifier", "--deferred"}, "DEFERRED\n");
    ASSERT_EQ(deferred.exit_code(), 0) << deferred.stderr_bytes;
    std::this_thread::sleep_for(stays_idle);
    EXPECT_TRUE(poll.running());
    EXPECT_EQ(poll.stdout_so_far(), "");
    const auto normal = home.run({"send", "parent", "notifier"}, "REAL\n");
    ASSERT_EQ(normal.exit_code(), 0) << normal.stderr_bytes;
    const auto out = poll.finish(at_most);
    EXPECT_EQ(out.exit_code(), 0) << out.stderr_bytes;
    EXPECT_EQ(out.stdout_bytes, "__REPLY_TO__:notifier\nDEFERRED\n__REPLY_TO__:notifier\nREAL\n");
}

// A message delivered to a perch that poll --setup registered reaches the waiting poller,
// which owns the perch.
TEST(Poll, SetupRegistersThePollerItself) {
    const ToolHome home;
    BackgroundRun poll(home, {"poll", "p2p", "--setup"}, "S");
    ASSERT_TRUE(poll.wait_for_stderr("WAITING:p2p", at_most));
    const std::string record = support::read_file(home.perch_dir("p2p") / "info.json");
    EXPECT_TRUE(contains(record, "\"pid\":" + std::to_string(poll.pid()) + ",")) << record;
    EXPECT_TRUE(contains(record, R"("session_id":"S")")) << record;
    EXPECT_EQ(home.run({"deliver", "p2p", "sender"}, "hello").exit_code(), 0);
    const auto out = poll.finish(at_most);
    EXPECT_EQ(out.exit_code(), 0);
    EXPECT_EQ(out.stdout_bytes, "__REPLY_TO__:sender\nhello\n");
}

// stop ends a waiting poller with its own exit code and a note, never with a signal.
TEST(Poll, StopEndsAWaitingPoll) {
    const ToolHome home;
    home.run({"setup", "doomed"});
    BackgroundRun poll(home, {"poll", "doomed"});
    ASSERT_TRUE(poll.wait_for_stderr("WAITING:doomed", at_most));
    EXPECT_EQ(home.run({"stop", "doomed"}).exit_code(), 0);
    const auto out = poll.finish(at_most);
    EXPECT_EQ(out.exit_code(), 4) << out.stderr_bytes;
    EXPECT_TRUE(contains(out.stderr_bytes, "stopped")) << out.stderr_bytes;
    EXPECT_EQ(out.stdout_bytes, "");
}

TEST(Poll, TimeoutEndsAnEmptyWaitOnly) {
    const ToolHome home;
    home.run({"setup", "t"});
    const auto empty = home.run({"poll", "t", "--timeout", "0.2"});
    EXPECT_EQ(empty.exit_code(), 3);
    EXPECT_TRUE(contains(empty.stderr_bytes, "TIMEOUT:t")) << empty.stderr_bytes;
    home.run({"send", "t", "f", "--deferred"}, "later\n");
    // A deferred message times out too when it arrives during the wait, but is printed when
    // it is already pending.
    const auto pending = home.run({"poll", "t", "--timeout", "0.2"});
    EXPECT_EQ(pending.exit_code(), 0);
    EXPECT_EQ(pending.stdout_bytes, "__REPLY_TO__:f\nlater\n");
}

/// Parses a stream of poll outputs into (sender, body) pairs; bodies are two lines each.
std::vector<std::pair<std::string, std::string>> parse_messages(const std::string& text,
                                                                bool& well_formed) {
    std::vector<std::pair<std::string, std::string>> messages;
    std::istringstream in(text);
    std::string header, first, second;
    well_formed = true;
    while (std::getline(in, header)) {
        if (!header.starts_with("__REPLY_TO__:") || !std::getline(in, first) ||
            !std::getline(in, second)) {
            well_formed = false;
            break;
        }
        messages.emplace_back(header.substr(13), first + "\n" + second + "\n");
    }
    return messages;
}

/// The body sender `s` sends as its message `m`: an id line, then a filler line whose length
/// varies so that a torn message cannot pass for a whole one.
std::string body_of(int s, int m) {
    return "m " + std::to_string(s) + " " + std::to_string(m) + "\n" +
           std::string(static_cast<std::size_t>(100 + (m * 37 + s * 11) % 3000),
                       static_cast<char>('a' + s)) +
           "\n";
}

// 8 senders deliver 250 messages each while two pollers drain in loops: every message arrives
// exactly once, whole, and each sender's messages in the order sent.
TEST(Poll, ConcurrentDeliveryLosesAndDuplicatesNothing) {
    constexpr int senders = 8;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // Each tool run starts many times slower under a sanitizer; fewer messages still keep two
    // pollers racing for every one of them.
    constexpr int per_sender = 30;
#else
    constexpr int per_sender = 250;
#endif
    ToolHome home;
    // Thousands of short tool runs: under AddressSanitizer the leak check at each exit would
    // take most of the time. Leaks are the business of the tests that run each command once.
    home.set_env("ASAN_OPTIONS",
                 process::environment_variable("ASAN_OPTIONS").value_or("") + ":detect_leaks=0");
    home.run({"setup", "sink"});
    std::atomic<int> senders_left = senders;
    std::vector<std::string> drained(2);
    {
        std::vector<std::jthread> threads;
        for (std::size_t d = 0; d < drained.size(); ++d) {
            threads.emplace_back([&, d] {
                for (;;) {
                    const bool last_round = senders_left.load() == 0;
                    const auto out = home.run({"poll", "sink", "--timeout", "1"});
                    drained[d] += out.stdout_bytes;
                    if (out.exit_code() != 0 && out.exit_code() != 3) {
                        ADD_FAILURE() << "poll failed: " << out.stderr_bytes;
                        return;
                    }
                    if (last_round && out.exit_code() == 3) return;
                }
            });
        }
        for (int s = 0; s < senders; ++s) {
            threads.emplace_back([&, s] {
                for (int m = 0; m < per_sender; ++m) {
                    const auto out =
                        home.run({"deliver", "sink", "sender" + std::to_string(s)}, body_of(s, m));
                    if (out.exit_code() != 0)
                        ADD_FAILURE() << "deliver failed: " << out.stderr_bytes;
                }
                --senders_left;
            });
        }
    }
    std::map<std::pair<int, int>, int> seen;
    for (const std::string& text : drained) {
        bool well_formed = false;
        std::map<int, int> last_of_sender;
        for (const auto& [from, body] : parse_messages(text, well_formed)) {
            int s = -1, m = -1;
            ASSERT_EQ(std::sscanf(body.c_str(), "m %d %d", &s, &m), 2) << body.substr(0, 40);
            ASSERT_EQ(from, "sender" + std::to_string(s));
            ASSERT_EQ(body, body_of(s, m)) << "torn message " << s << "/" << m;
            EXPECT_GT(m, last_of_sender.count(s) ? last_of_sender[s] : -1) << "out of order";
            last_of_sender[s] = m;
            ++seen[{s, m}];
        }
        EXPECT_TRUE(well_formed);
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(senders * per_sender));
    for (const auto& [key, count] : seen) {
        EXPECT_EQ(count, 1) << "message " << key.first << "/" << key.second;
    }
    EXPECT_EQ(home.inbox_files("sink"), std::vector<std::string>{});
}

}  // namespace
}  // namespace vorl_test
