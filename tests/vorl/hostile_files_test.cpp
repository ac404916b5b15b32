// Odd things where the tool expects its own files: FIFOs, links, folders it may not read.
// None of them may hang a command, lead a write out of the data home, or give a false answer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <regex>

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

/// Gives every file of the sandbox home to the unprivileged user, modes unchanged.
void give_to_nobody(const ToolHome& home) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.home())) {
        ASSERT_EQ(::lchown(entry.path().c_str(), 65534, 65534), 0) << entry.path();
    }
    ASSERT_EQ(::chown(home.home().c_str(), 65534, 65534), 0);
}

/// `pattern` as a regular expression of itself, but "{R}" for the registry folder `registry`
/// and "{N}" for the owner and counter part of a name the tool makes.
std::regex whole_text(const std::string& pattern, const std::string& registry) {
    std::string expression;
    for (std::size_t at = 0; at < pattern.size(); ++at) {
        if (pattern.compare(at, 3, "{R}") == 0 || pattern.compare(at, 3, "{N}") == 0) {
            expression +=
                pattern[at + 1] == 'N'
                    ? "[0-9-]+"
                    : std::regex_replace(registry, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
            at += 2;
        } else if (std::string_view(".^$|()[]{}*+?\\").find(pattern[at]) != std::string::npos) {
            expression += std::string("\\") + pattern[at];
        } else {
            expression += pattern[at];
        }
    }
    return std::regex(expression);
}

/// How an error case runs the tool.
enum class RunAs {
    root,            ///< as this test's user
    nobody,          ///< unprivileged, the sandbox home given to it first
    small_files,     ///< with files limited to a few KiB (writing past it fails, no signal)
    folder_as_input  ///< with a folder as standard input
};

/// One system error provoked once: the whole of standard error it gives.
struct ErrorCase {
    const char* name;
    std::function<void(const ToolHome&)> prepare;
    std::vector<std::string> args;
    RunAs run_as;
    std::string input;
    int exit_code;
    std::string err;  ///< whole; see whole_text
};

const std::string message_name = "00000000000000000001-0000000001-00000001.msg";

void set_mode(const std::filesystem::path& path, mode_t mode) {
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

std::vector<ErrorCase> error_cases() {
    const auto with_perch = [](const ToolHome& home) { home.run({"setup", "p"}); };
    const auto registry_mode = [](mode_t mode) {
        return [mode](const ToolHome& home) {
            home.run({"setup", "p"});
            set_mode(home.data_home() / "vorlery", mode);
        };
    };
    const auto perch_mode = [](const char* below, mode_t mode) {
        return [=](const ToolHome& home) {
            home.run({"setup", "p"});
            set_mode(home.perch_dir("p") / below, mode);
        };
    };
    const auto with_message = [](mode_t message_mode, mode_t inbox_mode) {
        return [=](const ToolHome& home) {
            home.run({"setup", "p"});
            const auto inbox = home.perch_dir("p") / "inbox";
            std::ofstream(inbox / message_name) << "f\nbody\n";
            set_mode(inbox / message_name, message_mode);
            set_mode(inbox, inbox_mode);
        };
    };
    const auto registry_is_a_file = [](const ToolHome& home) {
        std::filesystem::create_directories(home.data_home());
        std::ofstream(home.data_home() / "vorlery") << "";
    };
    const auto perch_is_a_file = [](const ToolHome& home) {
        std::filesystem::create_directories(home.data_home() / "vorlery");
        std::ofstream(home.perch_dir("p")) << "";
    };
    const auto marker_is_a_folder = [](const ToolHome& home) {
        home.run({"setup", "p"});
        std::filesystem::remove(home.perch_dir("p") / "ready");
        std::filesystem::create_directories(home.perch_dir("p") / "ready" / "inside");
    };
    const auto huge_record = [](const ToolHome& home) {
        home.seed_perch("p", std::string(std::size_t{1024} * 1024 + 1, ' '));
    };
    const std::string message_body(std::size_t{64} * 1024, 'w');
    const std::string spilled_body(std::size_t{2} * 1024 * 1024, 's');
    const std::string waited = ": Permission denied\nWAITING:p\nTIMEOUT:p\n";
    const std::vector<std::string> setup{"setup", "p"};
    const std::vector<std::string> list{"list"};
    const std::vector<std::string> stop{"stop", "p"};
    const std::vector<std::string> poll{"poll", "p", "--timeout", "0.1"};
    const std::vector<std::string> deliver{"deliver", "p", "f"};
    return {
        // A folder that cannot be made or used.
        {"registry is a file", registry_is_a_file, setup, RunAs::root, "", 1,
         "cannot create folder {R}: File exists\n"},
        {"perch is a file", perch_is_a_file, setup, RunAs::root, "", 1,
         "cannot use perch folder {R}/p: Not a directory\n"},
        {"registry unreadable", registry_mode(0), list, RunAs::nobody, "", 1,
         "cannot read folder {R}: Permission denied\n"},
        {"registry unsearchable", registry_mode(0), deliver, RunAs::nobody, "", 1,
         "cannot look up {R}/p: Permission denied\n"},
        {"registry unwritable", registry_mode(0500), stop, RunAs::nobody, "", 1,
         "cannot remove perch {R}/p: Permission denied\n"},
        {"tombstone cannot be emptied", with_message(0600, 0500), stop, RunAs::nobody, "", 1,
         "cannot remove {R}/.stopped-{N}-p: Permission denied\n"},
        // A write that fails.
        {"perch unwritable", perch_mode(".", 0500), deliver, RunAs::nobody, "", 1,
         "cannot create {R}/p/.incoming-{N}.msg: Permission denied\n"},
        {"marker is a folder", marker_is_a_folder, setup, RunAs::root, "", 1,
         "cannot rename {R}/p/.tmp-{N}-ready to {R}/p/ready: Is a directory\n"},
        {"message past the size limit", with_perch, deliver, RunAs::small_files, message_body, 1,
         "cannot write {R}/p/.incoming-{N}.msg: File too large\n"},
        {"spill past the size limit", with_perch, deliver, RunAs::small_files, spilled_body, 1,
         "cannot store the message body: File too large\n"},
        // What cannot be read.
        {"input is a folder", with_perch, deliver, RunAs::folder_as_input, "", 1,
         "cannot read standard input: Is a directory\n"},
        {"message unclaimable", with_message(0600, 0500), poll, RunAs::nobody, "", 3,
         "vorl: leaving message in place: cannot claim {R}/p/inbox/" + message_name + waited},
        {"message unreadable", with_message(0, 0700), poll, RunAs::nobody, "", 3,
         "vorl: leaving unreadable message in place: cannot open {R}/p/inbox/" + message_name +
             waited},
        {"record unreadable", perch_mode("info.json", 0), list, RunAs::nobody, "", 0,
         "vorl: skipping perch p: cannot open {R}/p/info.json: Permission denied\n"},
        {"record over 1 MiB", huge_record, list, RunAs::root, "", 0,
         "vorl: skipping perch p: cannot read {R}/p/info.json: larger than 1048576 bytes\n"},
    };
}

// Each system error is one whole line, "cannot VERB PATH: REASON" (a record or message that
// cannot be read: the note that skips it), with no false marker beside it. Permission cases run
// as an unprivileged user, for whom modes count.
TEST(HostileFiles, SystemErrorsReadWhole) {
    for (const ErrorCase& c : error_cases()) {
        const ToolHome home;
        c.prepare(home);
        fixture::ToolOutput out;
        switch (c.run_as) {
            case RunAs::root:
                out = home.run(c.args, c.input);
                break;
            case RunAs::nobody:
                give_to_nobody(home);
                out = home.run_as_nobody(c.args);
                break;
            case RunAs::small_files:
                // An ignored SIGXFSZ stays ignored in the tool, so the write fails with EFBIG.
                out = home.run_wrapped(
                    {"/bin/sh", "-c", R"(trap '' XFSZ; ulimit -f 8 && exec "$0" "$@")"}, c.args,
                    c.input);
                break;
            case RunAs::folder_as_input:
                out = home.run_wrapped({"/bin/sh", "-c", R"(exec "$0" "$@" < /)"}, c.args);
                break;
        }
        const std::string registry = (home.data_home() / "vorlery").string();
        EXPECT_EQ(out.exit_code(), c.exit_code) << c.name << ": " << out.stderr_bytes;
        EXPECT_TRUE(std::regex_match(out.stderr_bytes, whole_text(c.err, registry)))
            << c.name << ": " << out.stderr_bytes;
        EXPECT_EQ(out.stdout_bytes, "") << c.name;
    }
}

}  // namespace
}  // namespace vorl_test
