#include "tests/faults/fault_table.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/wrappers/stand_in_mailbox.h"
#include "tests/wrappers/tool_io.h"

namespace faults {
namespace {

using wrappers::Args;
using wrappers::data_home;
using wrappers::PollQuirks;
using wrappers::ReferenceRun;
using wrappers::run_reference;
using wrappers::say;
using wrappers::starts_with;
using Code = std::optional<int>;

// The reference run of `args`, re-emitted with its stderr passed through `edit`.
template <class Edit>
int reference_with_stderr(const Args& args, Edit edit, int code_override = -1) {
    ReferenceRun run = run_reference(args);
    return say(run.out, edit(run.err), code_override >= 0 ? code_override : run.code);
}

// The stand-in messaging with `quirks`; what it does not take goes to the reference tool.
template <PollQuirks quirks, bool keep = true>
Code stand_in(const Args& args) {
    return wrappers::stand_in(args, quirks, keep);
}

const std::string kResolution = "Could not determine your perch\n";

const Fault kFaults[] = {
    // Listing and setup.
    {"list_prints_newline", "list prints an empty line on stdout",
     [](const Args& a) -> Code {
         return starts_with(a, {"list"}) ? Code(say("\n", "No vorls.\n", 0)) : std::nullopt;
     }},
    {"list_marker_on_stdout", "list writes its notice to stdout",
     [](const Args& a) -> Code {
         return starts_with(a, {"list"}) ? Code(say("No vorls.\n", "", 0)) : std::nullopt;
     }},
    {"list_exits_1", "list exits 1 on an empty home",
     [](const Args& a) -> Code {
         return starts_with(a, {"list"}) ? Code(say("", "No vorls.\n", 1)) : std::nullopt;
     }},
    {"list_killed", "list is killed by a signal",
     [](const Args& a) -> Code {
         if (starts_with(a, {"list"})) wrappers::end_as_killed();
         return std::nullopt;
     }},
    {"list_notice_lower_case", "list writes the notice in lower case",
     [](const Args& a) -> Code {
         return starts_with(a, {"list"}) ? Code(say("", "no vorls.\n", 0)) : std::nullopt;
     }},
    {"setup_without_ready", "setup reports READY but creates no ready entry",
     [](const Args& a) -> Code {
         if (!starts_with(a, {"setup"}) || a.size() < 2) return std::nullopt;
         ReferenceRun run = run_reference(a);
         std::filesystem::remove(std::filesystem::path(data_home()) / "vorlery" / a[1] / "ready");
         return say(run.out, run.err, run.code);
     }},
    {"setup_invalid_utf8_in_marker", "an invalid byte inside the READY marker",
     [](const Args& a) -> Code {
         if (!starts_with(a, {"setup"}) || a.size() < 2) return std::nullopt;
         return reference_with_stderr(
             a, [&](const std::string&) { return "READY:\xff" + a[1] + "\n"; });
     }},
    // Stop and session maintenance.
    {"stop_silent", "stop exits 0 and writes nothing",
     [](const Args& a) -> Code { return starts_with(a, {"stop"}) ? Code(0) : std::nullopt; }},
    {"stop_all_exits_1", "stop --all confirms but exits 1",
     [](const Args& a) -> Code {
         return starts_with(a, {"stop", "--all"}) ? Code(say("", "STOPPED:all\n", 1))
                                                  : std::nullopt;
     }},
    {"stop_marker_on_stdout", "stop confirms on stdout",
     [](const Args& a) -> Code {
         if (!starts_with(a, {"stop"}) || a.size() < 2) return std::nullopt;
         return say("STOPPED:" + std::string(a[1] == "--all" ? "all" : a[1]) + "\n", "", 0);
     }},
    {"cleanup_exits_1", "cleanup-session fails on an empty home",
     [](const Args& a) -> Code {
         return starts_with(a, {"cleanup-session"}) ? Code(say("", "nothing to clean\n", 1))
                                                    : std::nullopt;
     }},
    {"resume_exits_1", "session-resume lists but exits 1",
     [](const Args& a) -> Code {
         if (!starts_with(a, {"session-resume"})) return std::nullopt;
         ReferenceRun run = run_reference(a);
         return say(run.out, run.err, 1);
     }},
    // Session resume over seeded perches.
    {"resume_lists_worker", "session-resume lists the worker perch too",
     [](const Args& a) -> Code {
         return starts_with(a, {"session-resume"}) ? Code(say("testbird\ntestbird-w1\n", "", 0))
                                                   : std::nullopt;
     }},
    {"resume_lists_only_worker", "session-resume lists only the worker perch",
     [](const Args& a) -> Code {
         return starts_with(a, {"session-resume"}) ? Code(say("testbird-w1\n", "", 0))
                                                   : std::nullopt;
     }},
    {"resume_lists_on_stderr", "session-resume lists on stderr",
     [](const Args& a) -> Code {
         if (!starts_with(a, {"session-resume"})) return std::nullopt;
         ReferenceRun run = run_reference(a);
         return say("", run.out + run.err, run.code);
     }},
    // Delivery.
    {"deliver_missing_target_exits_0", "deliver to a missing perch exits 0",
     [](const Args& a) -> Code {
         if (!starts_with(a, {"deliver"})) return std::nullopt;
         ReferenceRun run = run_reference(a);
         return say(run.out, run.err, 0);
     }},
    {"deliver_marker_on_stdout", "deliver confirms on stdout",
     [](const Args& a) -> Code {
         if (!starts_with(a, {"deliver"})) return std::nullopt;
         ReferenceRun run = run_reference(a);
         return say(run.err, "", run.code);
     }},
    {"deliver_refuses_unknown_sender", "deliver wants the sender to be a perch",
     [](const Args& a) -> Code {
         if (!starts_with(a, {"deliver"}) || a.size() < 3) return std::nullopt;
         if (std::filesystem::exists(std::filesystem::path(data_home()) / "vorlery" / a[2])) {
             return std::nullopt;
         }
         return say("", "NO_PERCH:" + a[2] + "\n", 1);
     }},
    {"deliver_killed", "deliver is killed by a signal",
     [](const Args& a) -> Code {
         if (starts_with(a, {"deliver"})) wrappers::end_as_killed();
         return std::nullopt;
     }},
    {"reply_marker_without_colon", "reply confirms without the colon",
     [](const Args& a) -> Code {
         return starts_with(a, {"reply"}) ? Code(say("", "REPLIED target\n", 0)) : std::nullopt;
     }},
    // Polling, on the stand-in mailbox.
    {"deliver_drops_message", "deliver confirms but keeps nothing", stand_in<PollQuirks{}, false>},
    {"poll_never_ends", "poll never ends, not even after printing",
     stand_in<PollQuirks{.never_end = true}>},
    {"poll_reply_to_only", "poll prints the sender line without the body",
     stand_in<PollQuirks{.reply_to_only = true}>},
    {"poll_bodies_on_stderr", "poll prints messages on stderr",
     stand_in<PollQuirks{.bodies_to_stderr = true}>},
    {"deferred_wakes_poll", "a deferred send wakes the poller",
     stand_in<PollQuirks{.wake_on_deferred = true}>},
    {"deferred_echoed_while_waiting", "a deferred body is printed while the poller waits on",
     stand_in<PollQuirks{.echo_deferred = true}>},
    {"wake_drops_deferred", "on wake the deferred message is left out",
     stand_in<PollQuirks{.drop_deferred_on_wake = true}>},
    {"wake_prints_nothing", "on wake nothing is printed",
     stand_in<PollQuirks{.print_nothing = true}>},
    {"wake_exits_1", "the woken poller exits 1", stand_in<PollQuirks{.wake_exit_code = 1}>},
    // Far past the 2 s wake window, so that load cannot bring it back inside, and well within
    // the suite's 10 s bound on a poller.
    {"wake_after_6s", "the poller wakes 6 s after the normal send",
     stand_in<PollQuirks{.wake_delay_ms = 6000}>},
    // Registers 5.5 s after the delivery that relies on it; the suite ends the waiting poller.
    {"poll_registers_after_6s", "poll --setup registers its perch only after 6 s",
     [](const Args& a) -> Code {
         if (starts_with(a, {"poll"})) std::this_thread::sleep_for(std::chrono::seconds(6));
         return std::nullopt;
     }},
    // Identity resolution.
    {"identity_accepts_missing_sender", "deliver, send and reply without an id succeed",
     [](const Args& a) -> Code {
         const bool messaging =
             starts_with(a, {"deliver"}) || starts_with(a, {"send"}) || starts_with(a, {"reply"});
         return messaging && a.size() == 2 ? Code(say("", "SENT:" + a[1] + "\n", 0)) : std::nullopt;
     }},
    {"identity_without_hint", "the resolution error names no explicit form",
     [](const Args& a) -> Code {
         return starts_with(a, {"deliver"}) && a.size() == 2 ? Code(say("", kResolution, 1))
                                                             : std::nullopt;
     }},
    {"identity_exits_2", "the resolution error exits 2",
     [](const Args& a) -> Code {
         if (!starts_with(a, {"reboot"}) && !starts_with(a, {"live"})) return std::nullopt;
         return reference_with_stderr(
             a, [](const std::string& err) { return err; }, 2);
     }},
    {"identity_answers_usage", "a missing id is answered with a usage message",
     [](const Args& a) -> Code {
         return starts_with(a, {"reboot"}) ? Code(say("", "Usage: vorl reboot ID\n", 1))
                                           : std::nullopt;
     }},
    {"identity_error_with_usage", "the resolution error comes with a usage message",
     [](const Args& a) -> Code {
         if (!starts_with(a, {"reboot"}) && !starts_with(a, {"live"})) return std::nullopt;
         return say("", kResolution + "Usage: vorl live signoff ID\n", 1);
     }},
    {"commune_lower_case_usage", "live commune answers with a lower-case usage line",
     [](const Args& a) -> Code {
         return starts_with(a, {"live", "commune"})
                    ? Code(say("", "usage: vorl live commune ID\n", 1))
                    : std::nullopt;
     }},
    {"commune_upper_case_usage", "live commune answers with a usage message",
     [](const Args& a) -> Code {
         return starts_with(a, {"live", "commune"})
                    ? Code(say("", "Usage: vorl live commune ID\n", 2))
                    : std::nullopt;
     }},
};

}  // namespace

std::span<const Fault> all_faults() {
    return kFaults;
}

}  // namespace faults
