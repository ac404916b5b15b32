// The suite's tests: each runs the tool against a fresh sandbox home and judges it only by its
// exit code, its two output streams and what it leaves in the sandbox.

#include <chrono>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <variant>

#include "suite/fixture/checks.h"
#include "suite/fixture/file_ops.h"
#include "suite/fixture/poll_child.h"
#include "suite/fixture/poll_timing.h"
#include "suite/fixture/sandbox_home.h"
#include "suite/fixture/tool_command.h"
#include "suite/test_registry.h"

using namespace fixture;

namespace {

/// The tool with `args`, pointed at the sandbox as vorl_cmd does.
ToolCommand vorl(const SandboxHome& home, std::initializer_list<std::string_view> args) {
    ToolCommand command = vorl_cmd(home.path());
    for (std::string_view arg : args) command.add_arg(std::string(arg));
    return command;
}

/// `command` without the caller's session in its environment.
ToolCommand without_session(ToolCommand command) {
    command.remove_env("VORL_SESSION_ID");
    return command;
}

/// `command` with `bytes` on its standard input.
ToolCommand with_stdin(ToolCommand command, std::string_view bytes) {
    command.set_stdin(std::string(bytes));
    return command;
}

void pause_for(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
}

/// The failure messages of a run that must fail to resolve the caller's perch: of its run
/// step, of its exit-code check and of its check for the resolution error.
struct ResolutionMessages {
    std::string_view run;
    std::string_view exit_code;
    std::string_view error;
};

/// Runs `command` without the caller's session and requires the tool to fail to resolve the
/// caller's perch: exit code 1, then "Could not determine your perch" on standard error. A
/// failure names the position `where` of the test's call. The decoded standard error, for the
/// checks a test adds.
std::string expect_resolution_error(ToolCommand command, const ResolutionMessages& messages,
                                    Where where = Where::current()) {
    const ToolOutput out = expect_run(without_session(std::move(command)), messages.run, where);
    check_eq(out.exit_code(), 1, messages.exit_code, where);
    std::string errors = out.stderr_text();
    check_contains(errors, "Could not determine your perch", messages.error, where);
    return errors;
}

}  // namespace

VORL_DESCRIPTION(native_list_empty,
                 "Makes a fresh sandbox home with no perches and runs `vorl list` in it. The "
                 "tool must exit with 0, write nothing to standard output and say \"No vorls.\" on "
                 "standard error.");
VORL_TEST(native_list_empty) {
    SandboxHome home = sandbox_home();
    ToolOutput out = expect_run(vorl(home, {"list"}), "failed to run vorl list");
    check_eq(out.exit_code(), 0, "list empty should exit 0");
    if (!out.stdout_bytes.empty()) fail("list empty stdout should be empty");
    check_contains(out.stderr_text(), "No vorls.",
                   "list_empty stderr should contain 'No vorls.', got: {}");
}

VORL_DESCRIPTION(native_setup,
                 "Runs `vorl setup testid` in a fresh sandbox home. The tool must exit with 0 "
                 "and write \"READY:testid\" to standard error, and the perch's marker file "
                 "`.qel/vorlery/testid/ready` must exist in the sandbox afterwards.");
VORL_TEST(native_setup) {
    SandboxHome home = sandbox_home();
    ToolOutput out = expect_run(vorl(home, {"setup", "testid"}), "failed to run vorl setup testid");
    check_eq(out.exit_code(), 0, "setup should exit 0");
    check_contains(out.stderr_text(), "READY:testid",
                   "setup stderr should contain 'READY:testid', got: {}");
    VORL_CHECK(home.path().join(".qel/vorlery/testid/ready").exists());
}

VORL_DESCRIPTION(native_stop_nonexistent,
                 "Runs `vorl stop nosuchid` in a fresh sandbox home, where no perch of that name "
                 "was ever set up. Stopping a perch that does not exist is no error here: the "
                 "exit code is not judged, but standard error must say \"STOPPED:nosuchid\".");
VORL_TEST(native_stop_nonexistent) {
    SandboxHome home = sandbox_home();
    ToolOutput out =
        expect_run(vorl(home, {"stop", "nosuchid"}), "failed to run vorl stop nosuchid");
    check_contains(out.stderr_text(), "STOPPED:nosuchid",
                   "stop_nonexistent stderr should contain 'STOPPED:nosuchid', got: {}");
}

VORL_DESCRIPTION(native_stop_all,
                 "Runs `vorl stop --all` in a fresh sandbox home with no perches. The tool must "
                 "exit with 0 and write \"STOPPED:all\" to standard error.");
VORL_TEST(native_stop_all) {
    SandboxHome home = sandbox_home();
    ToolOutput out = expect_run(vorl(home, {"stop", "--all"}), "failed to run vorl stop --all");
    check_eq(out.exit_code(), 0, "stop --all should exit 0");
    check_contains(out.stderr_text(), "STOPPED:all",
                   "stop_all stderr should contain 'STOPPED:all', got: {}");
}

VORL_DESCRIPTION(native_cleanup_session_empty,
                 "Runs `vorl cleanup-session` in a fresh sandbox home, where there is nothing to "
                 "clean up. The tool must exit with 0; what it prints is not judged.");
VORL_TEST(native_cleanup_session_empty) {
    SandboxHome home = sandbox_home();
    ToolOutput out =
        expect_run(vorl(home, {"cleanup-session"}), "failed to run vorl cleanup-session");
    check_eq(out.exit_code(), 0, "cleanup-session empty should exit 0");
}

VORL_DESCRIPTION(native_session_resume_empty,
                 "Runs `vorl session-resume` in a fresh sandbox home with no perches. The tool "
                 "must exit with 0; what it prints is not judged.");
VORL_TEST(native_session_resume_empty) {
    SandboxHome home = sandbox_home();
    ToolOutput out =
        expect_run(vorl(home, {"session-resume"}), "failed to run vorl session-resume");
    check_eq(out.exit_code(), 0, "session-resume empty should exit 0");
}

VORL_DESCRIPTION(native_deliver,
                 "Sets up the perch \"recvr\" with `vorl setup recvr`, then runs `vorl deliver "
                 "recvr senderid` with \"hello world\" on standard input. The delivery must exit "
                 "with 0 and write \"SENT:recvr\" to standard error. The set-up only has to start, "
                 "and the closing `vorl stop recvr` is not judged.");
VORL_TEST(native_deliver) {
    SandboxHome home = sandbox_home();
    expect_run(vorl(home, {"setup", "recvr"}), "setup recvr failed");
    ToolOutput out =
        expect_run(with_stdin(vorl(home, {"deliver", "recvr", "senderid"}), "hello world\n"),
                   "deliver failed");
    check_eq(out.exit_code(), 0, "deliver should exit 0");
    check_contains(out.stderr_text(), "SENT:recvr",
                   "deliver stderr should contain 'SENT:recvr', got: {}");
    run_ignored(vorl(home, {"stop", "recvr"}));
}

VORL_DESCRIPTION(native_deliver_no_target,
                 "Runs `vorl deliver nosuchid fromid` with a message on standard input in a "
                 "fresh sandbox home, where no perch \"nosuchid\" exists. The tool must refuse "
                 "with exit code 1 and write \"NO_PERCH:nosuchid\" to standard error.");
VORL_TEST(native_deliver_no_target) {
    SandboxHome home = sandbox_home();
    ToolOutput out = expect_run(with_stdin(vorl(home, {"deliver", "nosuchid", "fromid"}), "msg\n"),
                                "deliver_no_target failed");
    check_eq(out.exit_code(), 1, "deliver to nonexistent should exit 1");
    check_contains(out.stderr_text(), "NO_PERCH:nosuchid",
                   "deliver_no_target stderr should contain 'NO_PERCH:nosuchid', got: {}");
}

VORL_DESCRIPTION(
    native_reply,
    "Sets up the perches \"replier\" and \"target\", delivers \"original message\" to "
    "\"replier\" from \"target\", then runs `vorl reply target replier` with a reply on "
    "standard input. The set-up steps only have to start. The reply's exit code is "
    "not judged, but its standard error must contain \"REPLIED:\" or \"NO_MESSAGES:\".");
VORL_TEST(native_reply) {
    SandboxHome home = sandbox_home();
    require_ok(vorl(home, {"setup", "replier"}).run());
    require_ok(vorl(home, {"setup", "target"}).run());
    require_ok(
        with_stdin(vorl(home, {"deliver", "replier", "target"}), "original message\n").run());
    ToolOutput out = expect_run(
        with_stdin(vorl(home, {"reply", "target", "replier"}), "reply body\n"), "reply failed");
    check_contains_any(out.stderr_text(), {"REPLIED:", "NO_MESSAGES:"},
                       "reply stderr should contain REPLIED or NO_MESSAGES, got: {}");
    run_ignored(vorl(home, {"stop", "replier"}));
    run_ignored(vorl(home, {"stop", "target"}));
}

VORL_DESCRIPTION(
    native_session_resume_skip_worker,
    "Writes two perches of one session straight into the sandbox's registry "
    "(`.qel/vorlery`), each with an inbox, a ready marker and an info.json record: "
    "\"testbird\", a listener, and \"testbird-w1\", a perch in the working state. Then "
    "runs `vorl session-resume` with an empty standard input. Its standard output "
    "must name \"testbird\" and must not name \"testbird-w1\": a working perch is not "
    "offered for resuming.");
VORL_TEST(native_session_resume_skip_worker) {
    SandboxHome home = sandbox_home();
    const HostPath registry = home.path().join(".qel/vorlery");
    require_ok(create_dir_all(registry));
    require_ok(create_dir_all(registry.join("testbird").join("inbox")));
    require_ok(write_file(registry.join("testbird").join("ready"), ""));
    require_ok(write_file(registry.join("testbird").join("info.json"),
                          R"({"vorl_id":"testbird","pid":999999,"mode":"listen",)"
                          R"("started":"2026-01-01T00:00:00Z","session_id":"test-session",)"
                          R"("state":"listener"})"));
    require_ok(create_dir_all(registry.join("testbird-w1").join("inbox")));
    require_ok(write_file(registry.join("testbird-w1").join("ready"), ""));
    require_ok(write_file(registry.join("testbird-w1").join("info.json"),
                          R"({"vorl_id":"testbird-w1","pid":999999,"mode":"listen",)"
                          R"("started":"2026-01-01T00:00:00Z","session_id":"test-session",)"
                          R"("state":"working"})"));
    ToolOutput out = expect_run(with_stdin(vorl(home, {"session-resume"}), ""),
                                "failed to run vorl session-resume");
    const std::string listing = out.stdout_text();
    check_contains(listing, "testbird",
                   "session-resume should include normal perch 'testbird', got: {}");
    check_absent(listing, "testbird-w1",
                 "session-resume should NOT include worker perch 'testbird-w1', got: {}");
}

VORL_DESCRIPTION(native_poll_and_deliver,
                 "Starts `vorl poll p2ptest --setup` in the background, gives it 0.5 s to "
                 "register, then runs `vorl deliver p2ptest sender` with \"hello via tcp\" on "
                 "standard input. The delivery must write \"SENT:p2ptest\" to standard error. The "
                 "waiting poller must then end within 10 s with the message text on its standard "
                 "output.");
VORL_TEST(native_poll_and_deliver) {
    SandboxHome home = sandbox_home();
    PollChild poller =
        spawn_poll_child(home.path(), {"poll", "p2ptest", "--setup"}, "failed to spawn poll");
    pause_for(POLL_SETTLE_DELAY);
    ToolOutput delivered =
        expect_run(with_stdin(vorl(home, {"deliver", "p2ptest", "sender"}), "hello via tcp\n"),
                   "deliver failed");
    check_contains(delivered.stderr_text(), "SENT:p2ptest",
                   "deliver should confirm SENT:p2ptest, got: {}");
    ToolOutput polled = wait_with_output(std::move(poller), "failed to wait for poll");
    check_contains(polled.stdout_text(), "hello via tcp",
                   "poll should have received the message, got stdout: {}");
}

VORL_DESCRIPTION(deferred_send_does_not_wake_idle_poll,
                 "Starts `vorl poll parent --setup` in the background, gives it 0.5 s, then runs "
                 "`vorl send parent notifier --deferred` with \"DEFERRED_NOTICE\", which must exit "
                 "with 0. For the next 1.5 s the poller must keep running and must not print the "
                 "deferred message. A normal `vorl send parent notifier` with \"REAL_MESSAGE\" "
                 "must then exit with 0 and end the poller with exit code 0 within 2 s, and the "
                 "poller's standard output must hold both messages.");
VORL_TEST(deferred_send_does_not_wake_idle_poll) {
    SandboxHome home = sandbox_home();
    // The poller's one reader reads both of its streams from its start; the test looks at the
    // complete lines of its standard output (snapshot).
    PollChild poller =
        spawn_poll_child(home.path(), {"poll", "parent", "--setup"}, "failed to spawn poll parent");
    pause_for(POLL_SETTLE_DELAY);

    ToolOutput deferred = expect_run(
        with_stdin(vorl(home, {"send", "parent", "notifier", "--deferred"}), "DEFERRED_NOTICE\n"),
        "vorl send --deferred failed");
    check_eq(deferred.exit_code(), 0,
             fill("vorl send --deferred should exit 0; stderr: {}", deferred.stderr_text()));
    pause_for(DEFERRED_IDLE_WINDOW);

    process::Result<std::optional<process::ExitStatus>> probe = try_wait(poller);
    if (!probe.ok()) fail(fill("try_wait failed: {}", probe.error().description));
    if (const std::optional<process::ExitStatus>& early = probe.value()) {
        // The status goes in first: it never holds "{}", the captured text may.
        fail(fill(fill("poll child exited early after deferred send (status: {}); "
                       "stdout captured: {}",
                       early->to_string()),
                  snapshot(poller)));
    }
    check_absent(snapshot(poller), "DEFERRED_NOTICE",
                 "deferred send must not wake idle poll, but stdout contained DEFERRED_NOTICE: {}");

    ToolOutput normal =
        expect_run(with_stdin(vorl(home, {"send", "parent", "notifier"}), "REAL_MESSAGE\n"),
                   "vorl send failed");
    check_eq(normal.exit_code(), 0,
             fill("vorl send (normal) should exit 0; stderr: {}", normal.stderr_text()));

    bool woke = false;
    const ExitWithin ended = wait_for_exit_within(poller, WAKE_LIMIT, EXIT_PROBE_INTERVAL);
    if (const process::IoError* error = std::get_if<process::IoError>(&ended)) {
        fail(fill("try_wait failed: {}", error->description));
    }
    if (const process::ExitStatus* status = std::get_if<process::ExitStatus>(&ended)) {
        if (!status->success())
            fail(fill("poll should exit successfully; got: {}", status->to_string()));
        woke = true;
    }
    if (!woke) {
        (void)kill(poller);
        (void)wait(poller);
        fail(fill("normal send did not wake poll within 2 s; captured stdout: {}",
                  snapshot(poller)));
    }

    wait_for_stdout_end(poller);
    const std::string captured = snapshot(poller);
    check_contains(captured, "REAL_MESSAGE",
                   "poll must deliver REAL_MESSAGE on normal send; got: {}");
    check_contains(captured, "DEFERRED_NOTICE",
                   "on wake, poll should drain all messages incl. deferred; got: {}");
}

VORL_DESCRIPTION(native_spool_fallback,
                 "Sets up the perch \"spooltest\" and, while nobody polls, delivers \"spooled "
                 "message\" to it from \"sender2\"; the delivery must exit with 0. Only then does "
                 "it start `vorl poll spooltest`, which must end within 10 s with the kept "
                 "message on its standard output: the message text or the marker "
                 "\"__REPLY_TO__:sender2\".");
VORL_TEST(native_spool_fallback) {
    SandboxHome home = sandbox_home();
    expect_run(vorl(home, {"setup", "spooltest"}), "setup spooltest failed");
    ToolOutput delivered =
        expect_run(with_stdin(vorl(home, {"deliver", "spooltest", "sender2"}), "spooled message\n"),
                   "deliver to spooltest failed");
    check_eq(delivered.exit_code(), 0);
    PollChild poller =
        spawn_poll_child(home.path(), {"poll", "spooltest"}, "failed to spawn poll for spool test");
    ToolOutput polled = wait_with_output(std::move(poller), "failed to wait for poll spool");
    check_contains_any(polled.stdout_text(), {"spooled message", "__REPLY_TO__:sender2"},
                       "poll should have received the spooled message, got stdout: {}");
}

VORL_DESCRIPTION(native_deliver_without_from_arg_resolution_error,
                 "Sets up the perch \"targetid\", then runs `vorl deliver targetid` with a message "
                 "on standard input, naming no sender and with `VORL_SESSION_ID` removed from "
                 "the environment. The tool cannot tell who sends, so it must exit with 1 and "
                 "say \"Could not determine your perch\" on standard error, with a hint that names "
                 "\"vorl send\".");
VORL_TEST(native_deliver_without_from_arg_resolution_error) {
    SandboxHome home = sandbox_home();
    expect_run(vorl(home, {"setup", "targetid"}), "setup failed");
    const std::string errors = expect_resolution_error(
        with_stdin(vorl(home, {"deliver", "targetid"}), "test message\n"),
        {"deliver without from failed", "deliver without from should exit 1 when resolution fails",
         "deliver without from stderr should contain resolution error, got: {}"});
    check_contains(errors, "vorl send", "error should contain command hint, got: {}");
    run_ignored(vorl(home, {"stop", "targetid"}));
}

VORL_DESCRIPTION(native_deliver_with_both_args_backward_compat,
                 "Sets up the perch \"recvbc\" and runs `vorl deliver recvbc frombc` with a "
                 "message on standard input: the older form, which names both the target and the "
                 "sender. The tool must exit with 0 and write \"SENT:recvbc\" to standard error.");
VORL_TEST(native_deliver_with_both_args_backward_compat) {
    SandboxHome home = sandbox_home();
    expect_run(vorl(home, {"setup", "recvbc"}), "setup failed");
    ToolOutput out =
        expect_run(with_stdin(vorl(home, {"deliver", "recvbc", "frombc"}), "compat test\n"),
                   "deliver with both args failed");
    check_eq(out.exit_code(), 0, "deliver with both args should exit 0");
    check_contains(out.stderr_text(), "SENT:recvbc",
                   "deliver with both args should succeed, got: {}");
    run_ignored(vorl(home, {"stop", "recvbc"}));
}

VORL_DESCRIPTION(native_reply_without_my_id_resolution_error,
                 "Runs `vorl reply sometarget` with a reply on standard input, naming none of "
                 "the caller's perches and with `VORL_SESSION_ID` removed from the environment. "
                 "The tool must exit with 1 and say \"Could not determine your perch\" on standard "
                 "error.");
VORL_TEST(native_reply_without_my_id_resolution_error) {
    SandboxHome home = sandbox_home();
    expect_resolution_error(
        with_stdin(vorl(home, {"reply", "sometarget"}), "reply body\n"),
        {"reply without my_id failed", "reply without my_id should exit 1 when resolution fails",
         "reply without my_id should show resolution error, got: {}"});
}

VORL_DESCRIPTION(native_send_without_from_resolution_error,
                 "Runs `vorl send sometarget` with a message on standard input, naming no sender "
                 "and with `VORL_SESSION_ID` removed from the environment. The tool must exit "
                 "with 1 and say \"Could not determine your perch\" on standard error.");
VORL_TEST(native_send_without_from_resolution_error) {
    SandboxHome home = sandbox_home();
    expect_resolution_error(
        with_stdin(vorl(home, {"send", "sometarget"}), "send body\n"),
        {"send without from failed", "send without from should exit 1 when resolution fails",
         "send without from should show resolution error, got: {}"});
}

VORL_DESCRIPTION(native_reboot_without_id_resolution_error,
                 "Runs `vorl reboot` naming no perch, with `VORL_SESSION_ID` removed from the "
                 "environment. The tool must exit with 1 and say \"Could not determine your "
                 "perch\" on standard error.");
VORL_TEST(native_reboot_without_id_resolution_error) {
    SandboxHome home = sandbox_home();
    expect_resolution_error(
        vorl(home, {"reboot"}),
        {"reboot without id failed", "reboot without id should exit 1 when resolution fails",
         "reboot without id should show resolution error, got: {}"});
}

VORL_DESCRIPTION(native_live_commune_without_self_id_resolution_error,
                 "Runs `vorl live commune hello` with \"world\" on standard input and "
                 "`VORL_SESSION_ID` removed from the environment, so the caller's perch is "
                 "unknown. Whatever the tool makes of it, it must not answer with a usage "
                 "message of its command-line parser: standard error must contain neither "
                 "\"Usage:\" nor \"usage:\". The exit code is not judged.");
VORL_TEST(native_live_commune_without_self_id_resolution_error) {
    SandboxHome home = sandbox_home();
    ToolOutput out =
        expect_run(with_stdin(without_session(vorl(home, {"live", "commune", "hello"})), "world"),
                   "commune without self_id failed");
    check_absent_all(out.stderr_text(), {"Usage:", "usage:"},
                     "commune without self_id should not produce a usage error of the "
                     "command-line parser, got: {}");
}

VORL_DESCRIPTION(native_live_commune_with_explicit_id,
                 "Sets up the perch \"communer\", then runs `vorl live commune communer` with a "
                 "message on standard input and `VORL_SESSION_ID` removed from the environment, "
                 "naming the perch itself. Standard error must not contain \"Usage:\"; the exit "
                 "code is not judged.");
VORL_TEST(native_live_commune_with_explicit_id) {
    SandboxHome home = sandbox_home();
    expect_run(vorl(home, {"setup", "communer"}), "setup failed");
    ToolOutput out =
        expect_run(with_stdin(without_session(vorl(home, {"live", "commune", "communer"})),
                              "my commune message"),
                   "commune with explicit id failed");
    check_absent(out.stderr_text(),
                 "Usage:", "commune with explicit id should not produce usage error, got: {}");
    run_ignored(vorl(home, {"stop", "communer"}));
}

VORL_DESCRIPTION(native_live_psyche_download_without_self_id_resolution_error,
                 "Runs `vorl live psyche-download` naming no perch, with `VORL_SESSION_ID` "
                 "removed from the environment. The tool must exit with 1 and say \"Could not "
                 "determine your perch\" on standard error, and must not show a usage message "
                 "(\"Usage:\").");
VORL_TEST(native_live_psyche_download_without_self_id_resolution_error) {
    SandboxHome home = sandbox_home();
    const std::string errors = expect_resolution_error(
        vorl(home, {"live", "psyche-download"}),
        {"psyche-download without self_id failed",
         "psyche-download without self_id should exit 1 when resolution fails",
         "psyche-download without self_id should show resolution error, got: {}"});
    check_absent(errors, "Usage:",
                 "psyche-download should not show a usage error of the command-line parser, "
                 "got: {}");
}

VORL_DESCRIPTION(native_live_signoff_with_true_as_first_arg,
                 "Runs `vorl live signoff true` with `VORL_SESSION_ID` removed from the "
                 "environment: \"true\" is a flag's value, not the name of a perch. The tool must "
                 "still try to find the caller's perch and fail at it, with exit code 1 and "
                 "\"Could not determine your perch\" on standard error, and without \"Usage:\".");
VORL_TEST(native_live_signoff_with_true_as_first_arg) {
    SandboxHome home = sandbox_home();
    ToolOutput out =
        expect_run(without_session(vorl(home, {"live", "signoff", "true"})), "signoff true failed");
    check_eq(out.exit_code(), 1, "signoff true should exit 1 when resolution fails");
    const std::string errors = out.stderr_text();
    check_contains(errors, "Could not determine your perch",
                   "signoff true should attempt resolution and show error, got: {}");
    check_absent(errors, "Usage:",
                 "signoff true should not show a usage error of the command-line parser, got: {}");
}
