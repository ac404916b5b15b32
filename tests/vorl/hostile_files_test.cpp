// Odd things where the tool expects its own files: FIFOs, links, folders it may not read.
// None of them may hang a command, lead a write out of the data home, or give a false answer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "tests/support/file_text.h"
#include "tests/vorl/vorl_runs.h"

namespace vorl_test {
namespace {

using support::read_file;

using namespace std::chrono_literals;

/// Far above how long any command here takes; reached only when one hangs.
constexpr auto hang_bound = 10s;

// A FIFO as a record or as a message is reported and skipped by every command that meets it;
// none waits for a writer that never comes.
TEST(HostileFiles, FifosNeverHangACommand) {
    const ToolHome home;
    home.run({"setup", "good"}, "", "S");
    home.run({"setup", "t"});
    home.run({"deliver", "good", "t"}, "question\n");
    home.seed_perch("piped", "");
    std::filesystem::remove(home.perch_dir("piped") / "info.json");
    ASSERT_EQ(::mkfifo((home.perch_dir("piped") / "info.json").c_str(), 0600), 0);
    ASSERT_EQ(
        ::mkfifo((home.perch_dir("good") / "inbox" / "00000000000000000001-1-1.msg").c_str(), 0600),
        0);
    const struct {
        std::vector<std::string> args;
        int exit_code;
    } cases[] = {
        {{"list"}, 0},
        {{"session-resume"}, 0},
        {{"cleanup-session"}, 0},
        {{"live", "psyche-download"}, 0},  // resolves "good" through the records
        {{"live", "psyche-download", "piped"}, 1},
        {{"deliver", "t"}, 0},
        {{"reply", "t", "good"}, 0},
        {{"poll", "good", "--timeout", "0.5"}, 3},
    };
    for (const auto& c : cases) {
        BackgroundRun run(home, c.args, "S");
        const auto out = run.finish(hang_bound);
        EXPECT_EQ(out.exit_code(), c.exit_code)
            << ::testing::PrintToString(c.args) << out.stderr_bytes;
        if (c.args[0] != "deliver") {
            EXPECT_TRUE(contains(out.stderr_bytes, "not a regular file"))
                << ::testing::PrintToString(c.args) << out.stderr_bytes;
        }
    }
}

// Links planted inside the data home are replaced or refused, never followed: nothing outside
// is created, written or read.
TEST(HostileFiles, PlantedLinksAreNeverFollowed) {
    const ToolHome home;
    home.run({"setup", "p"});
    const auto outside = home.home() / "outside";
    std::filesystem::create_directories(outside);
    std::ofstream(outside / "secret") << "secret\n";
    const auto perch = home.perch_dir("p");
    std::filesystem::remove(perch / "ready");
    std::filesystem::create_symlink(outside / "created-by-ready", perch / "ready");
    std::filesystem::remove(perch / "info.json");
    std::filesystem::create_symlink(outside / "secret", perch / "info.json");
    std::filesystem::create_symlink(outside / "secret",
                                    perch / "inbox" / "00000000000000000001-1-1.msg");
    std::filesystem::create_symlink(outside, home.perch_dir("linked"));

    const auto listed = home.run({"list"});
    EXPECT_EQ(listed.exit_code(), 0);
    EXPECT_TRUE(contains(listed.stderr_bytes, "skipping perch p")) << listed.stderr_bytes;
    const auto polled = home.run({"poll", "p", "--timeout", "0.3"});
    EXPECT_EQ(polled.exit_code(), 3) << polled.stderr_bytes;
    EXPECT_EQ(polled.stdout_bytes, "");
    EXPECT_TRUE(contains(polled.stderr_bytes, "00000000000000000001-1-1.msg"))
        << polled.stderr_bytes;

    EXPECT_EQ(home.run({"setup", "p"}).exit_code(), 0);
    EXPECT_FALSE(std::filesystem::is_symlink(perch / "ready"));
    EXPECT_FALSE(std::filesystem::is_symlink(perch / "info.json"));

    const auto into_link = home.run({"deliver", "linked", "f"}, "astray\n");
    EXPECT_EQ(into_link.exit_code(), 1);
    EXPECT_TRUE(contains(into_link.stderr_bytes, "NO_PERCH:linked")) << into_link.stderr_bytes;
    EXPECT_NE(home.run({"setup", "linked"}).exit_code(), 0);
    std::vector<std::string> outside_now;
    for (const auto& entry : std::filesystem::directory_iterator(outside)) {
        outside_now.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(outside_now, std::vector<std::string>{"secret"});
    EXPECT_EQ(read_file(outside / "secret"), "secret\n");
}

// A registry the caller may not read is an error naming the folder and the reason, never
// "no perches": no false marker, exit 1. Runs as an unprivileged user, for whom modes count.
TEST(HostileFiles, UnreadableRegistryIsAnErrorNotAnAnswer) {
    const ToolHome home;
    home.run({"setup", "p"});
    const auto registry = home.data_home() / "vorlery";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.home())) {
        ASSERT_EQ(::lchown(entry.path().c_str(), 65534, 65534), 0) << entry.path();
    }
    ASSERT_EQ(::chown(home.home().c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(registry.c_str(), 0), 0);
    const struct {
        std::vector<std::string> args;
        std::string false_marker;
    } cases[] = {
        {{"list"}, "No vorls."},
        {{"stop", "--all"}, "STOPPED:all"},
        {{"deliver", "p", "f"}, "NO_PERCH:p"},
        {{"session-resume"}, ""},
        {{"cleanup-session"}, "CLEANUP:"},
        {{"poll", "p", "--timeout", "0.1"}, "NO_PERCH:p"},
    };
    for (const auto& c : cases) {
        const auto out = home.run_as_nobody(c.args);
        EXPECT_EQ(out.exit_code(), 1) << ::testing::PrintToString(c.args) << out.stderr_bytes;
        EXPECT_TRUE(contains(out.stderr_bytes, registry.string()))
            << ::testing::PrintToString(c.args) << out.stderr_bytes;
        EXPECT_TRUE(contains(out.stderr_bytes, "Permission denied")) << out.stderr_bytes;
        if (!c.false_marker.empty()) {
            EXPECT_FALSE(contains(out.stderr_bytes, c.false_marker)) << out.stderr_bytes;
        }
    }
    ::chmod(registry.c_str(), 0700);
}

}  // namespace
}  // namespace vorl_test
