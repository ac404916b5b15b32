// The tool's commands driven as a process, each against a private sandbox home.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <fstream>

#include "suite/fixture/tool_command.h"
#include "suite/fixture/vorl_exe.h"
#include "tests/support/file_text.h"
#include "tests/vorl/vorl_runs.h"

namespace vorl_test {
namespace {

using support::read_file;

// Gives only the nine rwx bits of `path`; the 0777 mask drops the file type, so that a folder
// compares equal to 0700. `info` starts zeroed, so a path that stat cannot read gives 0, which
// matches none of the modes expected here.
unsigned permissions(const std::filesystem::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

/// True when `text` is, byte for byte, the record the tool writes for a listening perch `id` of
/// `session`, with any pid and any start time.
bool is_listener_record(const std::string& text, const std::string& id,
                        const std::string& session) {
    // The expected text is cut into fixed pieces around the two parts that may vary: the pid,
    // between head and middle, and the start time, between middle and tail.
    const std::string head = R"({"vorl_id":")" + id + R"(","pid":)";
    const std::string middle = R"(,"mode":"listen","started":")";
    // A '0' in the shape stands for any digit and every other character for itself. Only the form
    // counts, so 2026-99-99T00:00:00Z would fit as well.
    const std::string stamp_shape = "0000-00-00T00:00:00Z";
    const std::string tail = R"(","session_id":")" + session + R"(","state":"listener"})";
    if (!text.starts_with(head) || !text.ends_with(tail)) return false;
    std::size_t at = head.size();
    const std::size_t digits_start = at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
    // The pid needs at least one digit, and the middle must follow its last digit directly. `at`
    // is never past the end of the text here, which compare() would answer with an exception.
    if (at == digits_start || text.compare(at, middle.size(), middle) != 0) return false;
    at += middle.size();
    // With the length fixed, the stamp fills the gap before the tail exactly: 20 characters, no
    // more and no fewer. It also keeps text[at + i] in range below and rules out a tail that
    // overlaps the earlier pieces.
    if (text.size() != at + stamp_shape.size() + tail.size()) return false;
    for (std::size_t i = 0; i < stamp_shape.size(); ++i) {
        const char c = text[at + i];
        const bool fits = stamp_shape[i] == '0' ? std::isdigit(static_cast<unsigned char>(c)) != 0
                                                : c == stamp_shape[i];
        if (!fits) return false;
    }
    return true;
}

/// Every path below `root`, for comparing a tree before and after a run.
std::vector<std::string> tree(const std::filesystem::path& root) {
    // Holds names only, relative to `root`, so a changed file body or mode goes unnoticed. A root
    // that does not exist makes the iterator throw, which fails the calling test.
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        paths.push_back(entry.path().lexically_relative(root).string());
    }
    // Directory iteration has no defined order; without the sort two equal trees could compare as
    // different.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Listing only reads: it must not create the data home as a side effect. The notice goes to
// stderr, so a caller that reads stdout gets zero lines for zero perches.
TEST(List, EmptyWithoutDataHome) {
    const ToolHome home;
    const auto out = home.run({"list"});
    EXPECT_EQ(out.exit_code(), 0);
    EXPECT_EQ(out.stdout_bytes, "");
    EXPECT_TRUE(contains(out.stderr_bytes, "No vorls.")) << out.stderr_bytes;
    EXPECT_FALSE(std::filesystem::exists(home.data_home()));
}

// A broken record is reported and skipped; the others are still listed.
TEST(List, ListsPerchesAndSkipsBrokenRecords) {
    const ToolHome home;
    // Set up in reverse order, so that alpha can come first in the output only if the tool sorts.
    home.run({"setup", "beta"}, "", "s1");
    home.run({"setup", "alpha"}, "", "s1");
    home.seed_perch("broken", "{not json");
    const auto out = home.run({"list"});
    EXPECT_EQ(out.exit_code(), 0);
    EXPECT_TRUE(out.stdout_bytes.starts_with("alpha state=listener pid=")) << out.stdout_bytes;
    // The leading line feed proves that beta starts a line of its own after alpha's.
    EXPECT_TRUE(contains(out.stdout_bytes, "\nbeta state=listener")) << out.stdout_bytes;
    EXPECT_FALSE(contains(out.stdout_bytes, "broken"));
    EXPECT_TRUE(contains(out.stderr_bytes, "broken")) << out.stderr_bytes;
}

// Each readable perch is one whole line, sorted by id; "No vorls." only when the registry holds
// no perch folder at all (hidden debris is none); a broken record is named, never listed.
TEST(List, ShowsEveryReadablePerchAsAWholeLine) {
    // These lines are compared whole, so field order, spacing and the empty session of beta all
    // count. They must agree with the records seeded in the loop below.
    const std::string alpha =
        "alpha state=listener pid=4242 session=s1 started=2026-01-01T00:00:00Z\n";
    const std::string beta = "beta state=signed-off pid=7 session= started=2026-01-01T00:00:00Z\n";
    const struct {
        const char* name;
        bool good;
        bool broken;
        std::string out;
        std::string err;  ///< "%" stands for the registry's path
    } cases[] = {
        {"no perch", false, false, "", "No vorls.\n"},
        {"good perches", true, false, alpha + beta, ""},
        {"good and broken", true, true, alpha + beta,
         "vorl: skipping perch broken: %/broken/info.json: not a JSON object\n"},
    };
    for (const auto& c : cases) {
        const ToolHome home;
        const auto registry = home.data_home() / "vorlery";
        // The hidden folder is present in every case. In the first it is all the registry holds
        // and the answer must still be "No vorls."; in the others it must add neither a line nor a
        // complaint.
        std::filesystem::create_directories(registry / ".stopped-2147483646-1-1-gone" / "inbox");
        if (c.good) {
            home.seed_perch("beta", record_json("beta", 7, "", "signed-off"));
            home.seed_perch("alpha", record_json("alpha", 4242, "s1", "listener"));
        }
        if (c.broken) home.seed_perch("broken", "{not json");
        std::string err = c.err;
        // The registry's path is known only once this round's sandbox exists, so it is filled in
        // here. Only the first '%' is replaced, which is enough as no case has more than one.
        if (const auto at = err.find('%'); at != std::string::npos) {
            err.replace(at, 1, registry.string());
        }
        const auto out = home.run({"list"});
        EXPECT_EQ(out.exit_code(), 0) << c.name;
        EXPECT_EQ(out.stdout_bytes, c.out) << c.name;
        EXPECT_EQ(out.stderr_bytes, err) << c.name;
    }
}

// The record, marker and inbox exist with private permissions, the record in its exact form.
TEST(Setup, CreatesThePerchLayout) {
    const ToolHome home;
    const auto out = home.run({"setup", "testid"}, "", "sess-1");
    EXPECT_EQ(out.exit_code(), 0);
    EXPECT_TRUE(contains(out.stderr_bytes, "READY:testid")) << out.stderr_bytes;
    const auto perch = home.perch_dir("testid");
    // Only the marker's emptiness is checked here; that it exists follows from its mode below, as
    // a missing file would give 0 and not 0600.
    EXPECT_EQ(read_file(perch / "ready"), "");
    EXPECT_TRUE(std::filesystem::is_directory(perch / "inbox"));
    EXPECT_EQ(permissions(perch), 0700u);
    EXPECT_EQ(permissions(perch / "inbox"), 0700u);
    EXPECT_EQ(permissions(perch / "info.json"), 0600u);
    EXPECT_EQ(permissions(perch / "ready"), 0600u);
    const std::string json = read_file(perch / "info.json");
    EXPECT_TRUE(is_listener_record(json, "testid", "sess-1")) << json;
    // is_listener_record accepts any pid, so the number is checked apart. It has to be the pid of
    // this test process, which started the tool, and not that of the tool, which has already
    // exited by now.
    EXPECT_TRUE(contains(json, "\"pid\":" + std::to_string(::getpid()))) << json;
}

// A second setup of the same id must not replace the inbox: the message delivered between the two
// is still there for poll, with its sender line in front of the body.
TEST(Setup, AgainKeepsPendingMessages) {
    const ToolHome home;
    home.run({"setup", "keep"});
    home.run({"deliver", "keep", "someone"}, "pending\n");
    EXPECT_EQ(home.run({"setup", "keep"}).exit_code(), 0);
    EXPECT_EQ(home.run({"poll", "keep"}).stdout_bytes, "__REPLY_TO__:someone\npending\n");
}

// The first round removes a perch with a message in it, the second finds nothing; both must answer
// alike, so stop can be repeated without a check beforehand. The late delivery then fails with 1
// because delivering does not bring a perch back.
TEST(Stop, RemovesThePerchAndConfirmsEvenWhenAbsent) {
    const ToolHome home;
    home.run({"setup", "gone"});
    home.run({"deliver", "gone", "x"}, "dropped\n");
    for (int round = 0; round < 2; ++round) {
        const auto out = home.run({"stop", "gone"});
        EXPECT_EQ(out.exit_code(), 0);
        EXPECT_TRUE(contains(out.stderr_bytes, "STOPPED:gone")) << out.stderr_bytes;
        EXPECT_FALSE(std::filesystem::exists(home.perch_dir("gone")));
    }
    EXPECT_EQ(home.run({"deliver", "gone", "x"}, "late\n").exit_code(), 1);
}

TEST(Stop, AllRemovesEveryPerch) {
    const ToolHome home;
    for (const char* id : {"one", "two", "three"}) home.run({"setup", id});
    const auto out = home.run({"stop", "--all"});
    EXPECT_EQ(out.exit_code(), 0);
    EXPECT_TRUE(contains(out.stderr_bytes, "STOPPED:all")) << out.stderr_bytes;
    // An empty tree means more than no visible perch: hidden leftovers would show up here too. The
    // registry folder itself has to survive, as tree() throws on a missing root.
    EXPECT_EQ(tree(home.data_home() / "vorlery"), std::vector<std::string>{});
    // Stopping all with no perch left is a success as well, not an error.
    EXPECT_EQ(home.run({"stop", "--all"}).exit_code(), 0);
}

// A delivery to an unknown id exits with 1 and leaves no trace; not even the data home may be
// created on the way to finding out that the perch is missing.
TEST(Deliver, NoPerchStoresNothing) {
    const ToolHome home;
    const auto out = home.run({"deliver", "nosuchid", "fromid"}, "msg\n");
    EXPECT_EQ(out.exit_code(), 1);
    EXPECT_TRUE(contains(out.stderr_bytes, "NO_PERCH:nosuchid")) << out.stderr_bytes;
    EXPECT_FALSE(std::filesystem::exists(home.data_home()));
}

// Bodies of any bytes come back whole; the layout adds one line feed only where missing.
TEST(Deliver, BodiesAreKeptByteForByte) {
    const ToolHome home;
    home.run({"setup", "bin"});
    // The explicit length 7 is needed because the bytes include NUL: built from the bare literal,
    // the string would end after "a". The last byte is a NUL and not a line feed, so this body
    // gets one added, while the CR LF inside it must stay as it is.
    const std::string binary("a\0b\xff\r\n\0", 7);
    const std::string big(200000, 'z');
    for (const std::string& body : {binary, std::string("no line end"), std::string(), big}) {
        const auto sent = home.run({"send", "bin", "src"}, body);
        ASSERT_EQ(sent.exit_code(), 0) << sent.stderr_bytes;
        EXPECT_TRUE(contains(sent.stderr_bytes, "SENT:bin"));
        // An empty body also lacks a final line feed, so it comes back as "__REPLY_TO__:src\n\n".
        // All four bodies go through the same perch, so each poll must also have removed its
        // message, or the next comparison would see two.
        const std::string expected =
            "__REPLY_TO__:src\n" + body + (body.ends_with('\n') ? "" : "\n");
        EXPECT_EQ(home.run({"poll", "bin"}).stdout_bytes, expected);
    }
}

// A body up to 1 MiB is held in memory; a larger one is spilled to a file in $TMPDIR, which the
// run needs (there is none here) and which gives the body back byte for byte.
TEST(Deliver, BodiesPastOneMebibyteSpillToATemporaryFile) {
    constexpr std::size_t mebibyte = std::size_t{1024} * 1024;
    std::string patterned(3 * mebibyte + 17, '\0');
    for (std::size_t i = 0; i < patterned.size(); ++i) {
        // The 251 values do not line up with blocks of a power of two, and the i / 65536 term
        // shifts each 64 KiB block further. Byte 0 is 0, byte 1 is 7, byte 36 is 252 % 251 = 1 and
        // byte 65536 is 176, so a lost, repeated or swapped block shows in the comparison.
        patterned[i] = static_cast<char>((i * 7 + i / 65536) % 251);
    }
    // The first two sizes sit on either side of the limit, 1048576 and 1048577 bytes, both with a
    // TMPDIR that does not exist: the first must not need it and the second must fail for want of
    // it. The third, 3145745 bytes, has a real folder to spill into.
    const struct {
        std::size_t size;
        bool tmpdir;
        bool spilled;
    } cases[] = {
        {mebibyte, false, false}, {mebibyte + 1, false, true}, {patterned.size(), true, true}};
    for (const auto& c : cases) {
        ToolHome home;
        // For the cases without a folder TMPDIR still gets a value, a path that is never created.
        // The error text expected below can therefore name it exactly.
        const auto tmpdir = home.home() / (c.tmpdir ? "tmp" : "missing");
        if (c.tmpdir) std::filesystem::create_directories(tmpdir);
        home.set_env("TMPDIR", tmpdir.string());
        home.run({"setup", "big"});
        const std::string body = patterned.substr(0, c.size);
        const auto sent = home.run({"deliver", "big", "src"}, body);
        if (c.spilled && !c.tmpdir) {
            EXPECT_EQ(sent.exit_code(), 1) << c.size;
            EXPECT_EQ(sent.stderr_bytes, "cannot create a temporary file in " + tmpdir.string() +
                                             ": No such file or directory\n");
            // The perch exists, so a failed spill could have left part of a message in its inbox;
            // nothing at all may be there.
            EXPECT_EQ(home.inbox_files("big"), std::vector<std::string>{});
            continue;
        }
        EXPECT_EQ(sent.exit_code(), 0) << c.size << sent.stderr_bytes;
        EXPECT_EQ(home.run({"poll", "big", "--timeout", "5"}).stdout_bytes,
                  "__REPLY_TO__:src\n" + body + (body.ends_with('\n') ? "" : "\n"))
            << c.size;
        if (c.tmpdir) {
            // The spill file must not outlive the runs: once the message has been delivered and
            // polled, the temporary folder is empty again.
            EXPECT_TRUE(std::filesystem::is_empty(tmpdir));
        }
    }
}

// Only the messages from TARGET are answered and removed; the reply reaches TARGET.
TEST(Reply, AnswersMessagesFromTheTarget) {
    const ToolHome home;
    home.run({"setup", "replier"});
    home.run({"setup", "target"});
    home.run({"deliver", "replier", "target"}, "question\n");
    home.run({"deliver", "replier", "other"}, "unrelated\n");
    // The arguments run as in deliver, receiver first and sender second: replier answers target.
    const auto out = home.run({"reply", "target", "replier"}, "answer\n");
    EXPECT_EQ(out.exit_code(), 0) << out.stderr_bytes;
    EXPECT_TRUE(contains(out.stderr_bytes, "REPLIED:target")) << out.stderr_bytes;
    EXPECT_EQ(home.run({"poll", "target"}).stdout_bytes, "__REPLY_TO__:replier\nanswer\n");
    // The question is gone because it was answered, while the message from other is still waiting.
    // Had reply emptied the whole inbox, this text would be missing.
    EXPECT_EQ(home.run({"poll", "replier"}).stdout_bytes, "__REPLY_TO__:other\nunrelated\n");
}

// Both perches exist, but target never wrote to replier. The answer is then dropped with exit code
// 1 instead of being sent as a new message.
TEST(Reply, NothingToAnswerSendsNothing) {
    const ToolHome home;
    home.run({"setup", "replier"});
    home.run({"setup", "target"});
    const auto out = home.run({"reply", "target", "replier"}, "answer\n");
    EXPECT_EQ(out.exit_code(), 1);
    EXPECT_TRUE(contains(out.stderr_bytes, "NO_MESSAGES:target")) << out.stderr_bytes;
    EXPECT_EQ(home.inbox_files("target"), std::vector<std::string>{});
}

// Worker perches are left out; a broken record is reported, not fatal.
TEST(SessionResume, ListsEveryPerchThatIsNotWorking) {
    const ToolHome home;
    home.seed_perch("testbird", record_json("testbird", 999999, "test-session", "listener"));
    home.seed_perch("testbird-w1", record_json("testbird-w1", 999999, "test-session", "working"));
    home.seed_perch("quiet", record_json("quiet", 999999, "other", "signed-off"));
    // Unlike text that is no JSON, this is a well-formed object whose pid has the wrong type, and
    // it must be reported all the same.
    home.seed_perch("mangled", R"({"vorl_id":"mangled","pid":"x"})");
    // The caller's session matches none of the records, which shows that the listing is not
    // limited to it.
    const auto out = home.run({"session-resume"}, "", "unrelated-session");
    EXPECT_EQ(out.exit_code(), 0);
    // The space after the id matters: it keeps "testbird" from matching the start of a longer id
    // such as testbird-w1.
    EXPECT_TRUE(contains(out.stdout_bytes, "testbird ")) << out.stdout_bytes;
    EXPECT_TRUE(contains(out.stdout_bytes, "quiet ")) << out.stdout_bytes;
    EXPECT_FALSE(contains(out.stdout_bytes, "testbird-w1")) << out.stdout_bytes;
    EXPECT_TRUE(contains(out.stderr_bytes, "mangled")) << out.stderr_bytes;
    EXPECT_EQ(home.run({"session-resume"}).exit_code(), 0);
}

TEST(SessionResume, EmptyHomeSucceeds) {
    const ToolHome home;
    const auto out = home.run({"session-resume"});
    EXPECT_EQ(out.exit_code(), 0);
    EXPECT_EQ(out.stdout_bytes, "");
}

// Dead perches go, live ones stay, and a session limits what is touched.
TEST(CleanupSession, RemovesOnlyDeadPerchesOfTheSession) {
    const long dead = 2147483646;  // far above any pid_max the kernel allows
    // The test's own process is certain to be running while the tool looks at it.
    const long alive = ::getpid();
    // With session A, dead-b stays because it belongs to B. Without a session both dead perches
    // go, dead-b even though its state is working. The broken perch stays in both cases, as its
    // empty record gives neither a pid nor a session to judge by.
    const struct {
        std::optional<std::string> session;
        std::vector<std::string> remaining;
    } cases[] = {
        {"A", {"alive-a", "alive-b", "broken", "dead-b"}},
        {std::nullopt, {"alive-a", "alive-b", "broken"}},
    };
    for (const auto& c : cases) {
        const ToolHome home;
        home.seed_perch("dead-a", record_json("dead-a", dead, "A", "listener"));
        home.seed_perch("dead-b", record_json("dead-b", dead, "B", "working"));
        home.seed_perch("alive-a", record_json("alive-a", alive, "A", "listener"));
        home.seed_perch("alive-b", record_json("alive-b", alive, "B", "listener"));
        home.seed_perch("broken", "");
        const auto out = home.run({"cleanup-session"}, "", c.session);
        EXPECT_EQ(out.exit_code(), 0) << out.stderr_bytes;
        EXPECT_TRUE(contains(out.stderr_bytes, "CLEANED:dead-a")) << out.stderr_bytes;
        std::vector<std::string> remaining;
        for (const auto& entry :
             std::filesystem::directory_iterator(home.data_home() / "vorlery")) {
            remaining.push_back(entry.path().filename().string());
        }
        // Sorted because directory iteration has no defined order, while the expected names are
        // listed alphabetically.
        std::sort(remaining.begin(), remaining.end());
        EXPECT_EQ(remaining, c.remaining);
    }
}

// With no registry there is nothing to clean, which is a success both without a session and with
// one.
TEST(CleanupSession, EmptyHomeSucceeds) {
    const ToolHome home;
    EXPECT_EQ(home.run({"cleanup-session"}).exit_code(), 0);
    EXPECT_EQ(home.run({"cleanup-session"}, "", "S").exit_code(), 0);
}

// No id outside the allowed set reaches the file system: the whole sandbox stays as it was.
TEST(Ids, InvalidIdsChangeNothing) {
    const ToolHome home;
    // Both valid perches exist and "me" holds a message from "t", so the bad id is what each run
    // has to fail on, not a missing partner.
    home.run({"setup", "t"});
    home.run({"setup", "me"}, "", "S");
    home.run({"deliver", "me", "t"}, "pending\n");
    // Taken from the sandbox's top and not from the data home, so that an id such as "../x" that
    // climbs out of the registry would show up as a new path.
    const auto before = tree(home.home());
    const std::string long_id(65, 'a');
    const std::vector<std::string> bad_ids{"../x", "../../x", "a/b",      "",      ".hidden",
                                           "..",   long_id,   "/tmp/abs", "sp ace"};
    for (const std::string& bad : bad_ids) {
        // Where a command takes two ids, the bad one is tried in each place, as a check of the
        // first alone would let the second through. With 9 ids and 12 commands this makes 108 runs
        // on the one sandbox.
        const std::vector<std::vector<std::string>> runs{
            {"setup", bad},
            {"stop", bad},
            {"deliver", bad, "f"},
            {"deliver", "t", bad},
            {"send", "t", bad},
            {"poll", bad, "--setup"},
            {"reply", bad, "me"},
            {"reply", "me", bad},
            {"reboot", bad},
            {"live", "commune", bad},
            {"live", "signoff", bad, "true"},
            {"live", "psyche-download", bad},
        };
        for (const auto& args : runs) {
            const auto out = home.run(args, "body\n", "S");
            // Exit code 2 tells a malformed id from a well-formed one without a perch, which gives
            // 1.
            EXPECT_EQ(out.exit_code(), 2) << ::testing::PrintToString(args);
            EXPECT_TRUE(contains(out.stderr_bytes, "invalid perch id: ")) << out.stderr_bytes;
        }
    }
    EXPECT_EQ(tree(home.home()), before);
}

// Covers no command, an unknown one, a missing id, one argument too many, a missing subcommand and
// an unknown option. All are refused before anything is written, so the data home never appears.
TEST(CommandLine, UsageErrorsExitTwoAndWriteNothing) {
    const ToolHome home;
    for (const auto& args : std::vector<std::vector<std::string>>{{},
                                                                  {"frobnicate"},
                                                                  {"setup"},
                                                                  {"poll"},
                                                                  {"stop", "a", "b"},
                                                                  {"live"},
                                                                  {"poll", "x", "--wait"}}) {
        const auto out = home.run(args);
        EXPECT_EQ(out.exit_code(), 2) << ::testing::PrintToString(args);
        EXPECT_TRUE(out.stderr_bytes.starts_with("Usage: ")) << out.stderr_bytes;
    }
    EXPECT_FALSE(std::filesystem::exists(home.data_home()));
}

// Looks only for the key terms, so the help may be reworded freely as long as each of them stays
// in it.
TEST(CommandLine, HelpDocumentsTheDecisions) {
    const ToolHome home;
    const auto out = home.run({"--help"});
    EXPECT_EQ(out.exit_code(), 0);
    for (const char* topic : {"QEL_HOME", "VORL_SESSION_ID", "__REPLY_TO__:", "--deferred",
                              "--timeout", "Could not determine your perch", "Exit codes"}) {
        EXPECT_TRUE(contains(out.stdout_bytes, topic)) << topic;
    }
}

// QEL_HOME when set and not empty, else $HOME/.qel; USERPROFILE counts on Windows alone.
TEST(DataHome, QelHomeComesFirstThenHome) {
    // Serves only as a private folder here. The commands are built by hand below, because each
    // case decides for itself whether HOME and QEL_HOME are set, empty or absent.
    const ToolHome sandbox;
    const auto h = sandbox.home();
    const std::string home = h.string();
    const std::string elsewhere = (h / "elsewhere").string();
    const std::string profile = (h / "profile").string();
    const struct {
        const char* name;
        std::optional<std::string> home_var;
        std::optional<std::string> qel_home;
        std::optional<std::filesystem::path> data_home;  ///< none: no data home at all
    } cases[] = {
        {"HOME alone", home, std::nullopt, h / ".qel"},
        {"QEL_HOME alone", std::nullopt, elsewhere, h / "elsewhere"},
        {"both, different", home, elsewhere, h / "elsewhere"},
        {"QEL_HOME empty", home, "", h / ".qel"},
        {"neither", std::nullopt, std::nullopt, std::nullopt},
        {"both empty", "", "", std::nullopt},
    };
    for (const auto& c : cases) {
        fixture::ToolCommand command{std::string(fixture::VORL_EXE)};
        // USERPROFILE is set in every case to a folder that no case expects, so a tool that fell
        // back on it would succeed in the "neither" case or create that folder.
        command.add_arg("setup").add_arg("p").set_env("USERPROFILE", profile);
        // The first element spells out std::pair to give the list its type; the second is
        // converted to it.
        for (const auto& [name, value] :
             {std::pair{"HOME", c.home_var}, {"QEL_HOME", c.qel_home}}) {
            if (value) {
                command.set_env(name, *value);
            } else {
                // Unset and empty are separate cases in the table, so an absent value must remove
                // the variable and not set it to "".
                command.remove_env(name);
            }
        }
        auto run = std::move(command).run();
        ASSERT_TRUE(run.ok()) << c.name;
        const auto& out = run.value();
        if (c.data_home) {
            EXPECT_EQ(out.exit_code(), 0) << c.name << out.stderr_bytes;
            EXPECT_TRUE(std::filesystem::exists(*c.data_home / "vorlery" / "p" / "info.json"))
                << c.name;
        } else {
            EXPECT_EQ(out.exit_code(), 2) << c.name;
            EXPECT_EQ(out.stderr_bytes,
                      "cannot find the data home: set QEL_HOME (or HOME, which gives HOME/.qel)\n")
                << c.name;
        }
        // Nothing is made anywhere but in the data home the variables name.
        for (const auto& place : {h / ".qel", h / "elsewhere", h / "profile"}) {
            // An empty optional equals no path, so when no data home is expected all three places
            // have to be absent.
            EXPECT_EQ(std::filesystem::exists(place), place == c.data_home) << c.name << place;
            // The cases share one sandbox; a folder left over from this one would look like the
            // work of the next.
            std::filesystem::remove_all(place);
        }
    }
}

// A message that cannot be decoded is reported and left where it is; the others are printed.
TEST(Poll, LeavesUnreadableMessagesInPlace) {
    const ToolHome home;
    home.run({"setup", "p"});
    // The text has no sender line, so it cannot be decoded as a message. The temporary stream
    // closes at the end of the statement, which puts the bytes in the file before the tool runs.
    std::ofstream(home.perch_dir("p") / "inbox" / "00000000000000000001-bad.msg") << "no line";
    home.run({"deliver", "p", "f"}, "fine\n");
    const auto out = home.run({"poll", "p"});
    EXPECT_EQ(out.exit_code(), 0);
    EXPECT_EQ(out.stdout_bytes, "__REPLY_TO__:f\nfine\n");
    EXPECT_TRUE(contains(out.stderr_bytes, "00000000000000000001-bad.msg")) << out.stderr_bytes;
    // The good message has been taken and the bad one is kept under its own name. One unreadable
    // file thus neither blocks the others nor makes poll fail.
    EXPECT_EQ(home.inbox_files("p"), std::vector<std::string>{"00000000000000000001-bad.msg"});
}

// Without --setup, poll does not wait on an id that has no perch: it reports the id and exits with
// 1, as deliver does.
TEST(Poll, UnknownPerchWithoutSetup) {
    const ToolHome home;
    const auto out = home.run({"poll", "nobody"});
    EXPECT_EQ(out.exit_code(), 1);
    EXPECT_TRUE(contains(out.stderr_bytes, "NO_PERCH:nobody")) << out.stderr_bytes;
}

// A SENT line for each other perch of the session, then the count; a perch without a session
// reaches nobody, not even the other perches without one.
TEST(Live, CommuneReachesTheOtherPerchesOfTheSession) {
    const ToolHome home;
    for (const char* id : {"speaker", "peer", "peer2"}) home.run({"setup", id}, "", "S");
    home.run({"setup", "stranger"}, "", "T");
    // An empty session and, on the next line, none given must both count as having no session; if
    // the two empty values matched each other, loner would reach loner2.
    home.run({"setup", "loner"}, "", "");
    home.run({"setup", "loner2"});
    // No session is passed to this run, so the group has to come from the session in speaker's own
    // record.
    const auto out = home.run({"live", "commune", "speaker"}, "all hands");
    EXPECT_EQ(out.exit_code(), 0) << out.stderr_bytes;
    // Compared whole, so a line for speaker itself or for stranger, or a count that disagrees with
    // the lines, would fail.
    EXPECT_EQ(out.stderr_bytes, "SENT:peer\nSENT:peer2\nCOMMUNED:speaker reached 2 perches\n");
    for (const char* peer : {"peer", "peer2"}) {
        EXPECT_EQ(home.run({"poll", peer, "--timeout", "5"}).stdout_bytes,
                  "__REPLY_TO__:speaker\nall hands\n");
    }
    EXPECT_EQ(home.inbox_files("stranger"), std::vector<std::string>{});
    EXPECT_EQ(home.inbox_files("speaker"), std::vector<std::string>{});
    const auto alone = home.run({"live", "commune", "loner"}, "anyone?");
    EXPECT_EQ(alone.exit_code(), 0) << alone.stderr_bytes;
    EXPECT_EQ(alone.stderr_bytes, "COMMUNED:loner reached 0 perches\n");
    EXPECT_EQ(home.inbox_files("loner2"), std::vector<std::string>{});
}
// Follows one perch through sign-off and reboot with a message waiting. The reboot is run without
// a session, so the S in the record must be the one kept from setup.
TEST(Live, SignoffAndRebootChangeTheRecordAndKeepTheInbox) {
    const ToolHome home;
    home.run({"setup", "me"}, "", "S");
    home.run({"deliver", "me", "x"}, "kept\n");
    EXPECT_EQ(home.run({"live", "signoff", "me", "true"}).exit_code(), 0);
    EXPECT_TRUE(contains(read_file(home.perch_dir("me") / "info.json"), R"("state":"signed-off")"));
    EXPECT_EQ(home.run({"reboot", "me"}).exit_code(), 0);
    const std::string record = read_file(home.perch_dir("me") / "info.json");
    EXPECT_TRUE(contains(record, R"("session_id":"S","state":"listener")")) << record;
    const auto download = home.run({"live", "psyche-download", "me"});
    EXPECT_EQ(download.exit_code(), 0);
    // The download prints the record, a line feed and then the messages in the layout poll uses.
    // It only reads: unlike after a poll, the message is still in the inbox on the next line.
    EXPECT_EQ(download.stdout_bytes, record + "\n__REPLY_TO__:x\nkept\n");
    EXPECT_EQ(home.inbox_files("me").size(), 1u);
}

// reboot takes the caller's session when VORL_SESSION_ID is set (and not empty); without one the
// perch keeps the session it had. Either way it is the caller's listener again.
TEST(Live, RebootTakesTheCallersSessionWhenItHasOne) {
    const struct {
        std::optional<std::string> session;
        std::string kept;
    } cases[] = {{std::nullopt, "S"}, {"", "S"}, {"T", "T"}};
    for (const auto& c : cases) {
        const ToolHome home;
        // The seeded pid belongs to no running process and the state is signed-off, so both have
        // to be rewritten for the checks below to pass.
        home.seed_perch("me", record_json("me", 2147483646, "S", "signed-off"));
        const auto out = home.run({"reboot", "me"}, "", c.session);
        EXPECT_EQ(out.exit_code(), 0) << out.stderr_bytes;
        EXPECT_EQ(out.stderr_bytes, "READY:me\n");
        const std::string record = read_file(home.perch_dir("me") / "info.json");
        EXPECT_TRUE(is_listener_record(record, "me", c.kept)) << record;
        // The comma closes the number: without it a pid of 123 would also be found in a record
        // that holds 1234.
        EXPECT_TRUE(contains(record, "\"pid\":" + std::to_string(::getpid()) + ",")) << record;
    }
}

}  // namespace
}  // namespace vorl_test
