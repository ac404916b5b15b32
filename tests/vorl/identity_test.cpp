// Commands run without their own id resolve the caller from VORL_SESSION_ID, or fail clearly.
#include <gtest/gtest.h>

#include "tests/vorl/vorl_runs.h"

namespace vorl_test {
namespace {

/// One command that may leave out the caller's perch, and what shows it worked.
struct IdentityCase {
    std::vector<std::string> args;
    std::string hint;            ///< the explicit form the error names
    std::string success_marker;  ///< on stderr (or stdout for psyche-download) when resolved
};

const std::vector<IdentityCase>& identity_cases() {
    static const std::vector<IdentityCase> cases{
        {{"deliver", "target"}, "vorl send TARGET FROM", "SENT:target"},
        {{"send", "target"}, "vorl send TARGET FROM", "SENT:target"},
        {{"send", "target", "--deferred"}, "vorl send TARGET FROM", "SENT:target"},
        {{"reply", "target"}, "vorl reply TARGET MY_ID", "REPLIED:target"},
        {{"reboot"}, "vorl reboot ID", "READY:me"},
        {{"live", "signoff", "true"}, "vorl live signoff ID", "SIGNED_OFF:me"},
        {{"live", "signoff", "false"}, "vorl live signoff ID", "SIGNED_ON:me"},
        {{"live", "commune"}, "vorl live commune ID", "COMMUNED:me"},
        {{"live", "psyche-download"}, "vorl live psyche-download ID", R"("vorl_id":"me")"},
    };
    return cases;
}

/// A home with "me" in session S, "target" in session T and a message from target to me.
void seed(const ToolHome& home) {
    home.run({"setup", "me"}, "", "S");
    home.run({"setup", "target"}, "", "T");
    home.run({"deliver", "me", "target"}, "question\n");
}

// Unset variable, a session nobody has, and a session two perches share all fail the same way.
TEST(Identity, UnresolvedCallerFailsWithHintAndNoUsage) {
    const ToolHome home;
    seed(home);
    home.run({"setup", "twin-1"}, "", "shared");
    home.run({"setup", "twin-2"}, "", "shared");
    for (const std::optional<std::string>& session :
         {std::optional<std::string>{}, std::optional<std::string>{""},
          std::optional<std::string>{"nobody"}, std::optional<std::string>{"shared"}}) {
        for (const IdentityCase& c : identity_cases()) {
            const auto out = home.run(c.args, "body", session);
            const std::string where = ::testing::PrintToString(c.args) + " session " +
                                      session.value_or("(unset)") + ": " + out.stderr_bytes;
            EXPECT_EQ(out.exit_code(), 1) << where;
            EXPECT_TRUE(contains(out.stderr_bytes, "Could not determine your perch")) << where;
            EXPECT_TRUE(contains(out.stderr_bytes, c.hint)) << where;
            EXPECT_FALSE(contains(out.stderr_bytes, "Usage:")) << where;
            EXPECT_FALSE(contains(out.stderr_bytes, "usage:")) << where;
        }
    }
    // Nothing was sent on the caller's behalf.
    EXPECT_EQ(home.inbox_files("target"), std::vector<std::string>{});
}

// With exactly one perch in the session, that perch acts.
TEST(Identity, TheOnePerchOfTheSessionActs) {
    for (const IdentityCase& c : identity_cases()) {
        const ToolHome home;
        seed(home);
        const auto out = home.run(c.args, "body", "S");
        const std::string where = ::testing::PrintToString(c.args) + ": " + out.stderr_bytes;
        EXPECT_EQ(out.exit_code(), 0) << where;
        EXPECT_TRUE(contains(out.stderr_bytes + out.stdout_bytes, c.success_marker)) << where;
    }
}

TEST(Identity, ResolvedSenderIsTheSessionsPerch) {
    const ToolHome home;
    seed(home);
    home.run({"send", "target"}, "from me\n", "S");
    EXPECT_EQ(home.run({"poll", "target"}).stdout_bytes, "__REPLY_TO__:me\nfrom me\n");
}

// An explicit id that names no perch is a plain NO_PERCH, never a usage message.
TEST(Identity, ExplicitUnknownIdIsNoPerch) {
    const ToolHome home;
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"live", "commune", "hello"},
                                               {"reboot", "hello"},
                                               {"live", "signoff", "hello"},
                                               {"live", "psyche-download", "hello"}}) {
        const auto out = home.run(args, "world");
        EXPECT_EQ(out.exit_code(), 1) << ::testing::PrintToString(args);
        EXPECT_TRUE(contains(out.stderr_bytes, "NO_PERCH:hello")) << out.stderr_bytes;
        EXPECT_FALSE(contains(out.stderr_bytes, "sage:")) << out.stderr_bytes;
    }
}

}  // namespace
}  // namespace vorl_test
