#pragma once

#include "vorl/command_line.h"
#include "vorl/exit_code.h"
#include "vorl/registry.h"

namespace vorl {

/// Runs one parsed command against the registry of the data home. Returns the exit code;
/// failures that end the command early are thrown as ToolError.
ExitCode run_command(const Invocation& invocation);

// One function per command; `ids` and flags come from the Invocation as parse_command_line
// left them (ids valid, optional ones possibly absent).

/// list: one line per perch on stdout; "No vorls." on stderr when there is none.
ExitCode run_list(const Registry& registry);
/// setup ID: creates or refreshes the perch; "READY:ID".
ExitCode run_setup(const Registry& registry, const Invocation& invocation);
/// stop ID | stop --all: removes perches; "STOPPED:ID" or "STOPPED:all", also when absent.
ExitCode run_stop(const Registry& registry, const Invocation& invocation);
/// deliver/send TARGET [FROM] [--deferred]: stores the body of stdin for TARGET.
ExitCode run_send(const Registry& registry, const Invocation& invocation);
/// reply TARGET [MY_ID]: answers the messages TARGET left for MY_ID.
ExitCode run_reply(const Registry& registry, const Invocation& invocation);
/// poll ID [--setup] [--timeout S]: prints pending messages, waiting for one if none.
ExitCode run_poll(const Registry& registry, const Invocation& invocation);
/// session-resume: the perches that are not working, one line each on stdout.
ExitCode run_session_resume(const Registry& registry);
/// cleanup-session: removes the perches whose process has ended.
ExitCode run_cleanup_session(const Registry& registry);
/// reboot [ID]: registers the perch again for the calling process, keeping its inbox.
ExitCode run_reboot(const Registry& registry, const Invocation& invocation);
/// live signoff [ID] [true|false]: marks the perch signed off, or back to listening.
ExitCode run_live_signoff(const Registry& registry, const Invocation& invocation);
/// live commune [ID]: sends the body of stdin to the other perches of the perch's session.
ExitCode run_live_commune(const Registry& registry, const Invocation& invocation);
/// live psyche-download [ID]: prints the perch's record and its pending messages.
ExitCode run_live_psyche_download(const Registry& registry, const Invocation& invocation);

}  // namespace vorl
