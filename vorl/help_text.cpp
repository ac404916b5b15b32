#include "vorl/help_text.h"

namespace vorl {

std::string_view help_text() {
    return R"(vorl - perches that send each other messages and wait for them

Usage: vorl COMMAND [ARGS]...

Commands (markers go to standard error):
  list                          one line per perch on stdout ("ID state=S pid=P session=S
                                started=T"); no perch folder at all, or no data home:
                                "No vorls.", empty stdout
  setup ID                      create the perch (or refresh its record, keeping its inbox);
                                its pid is the calling process; "READY:ID"
  stop ID                       remove the perch and its pending messages; "STOPPED:ID", exit 0
                                also when there was none; a waiting poll of it ends (exit 4)
  stop --all                    remove every perch; "STOPPED:all"
  deliver TARGET [FROM]         store standard input (any bytes) for TARGET and wake its poll;
                                "SENT:TARGET"; no such perch: "NO_PERCH:TARGET", exit 1
  send TARGET [FROM] [--deferred]
                                as deliver; a --deferred message waits for the next wake-up
                                and never ends a waiting poll by itself
  poll ID [--setup] [--timeout SECONDS]
                                print every pending message, oldest first (deferred ones too),
                                remove them and exit 0; with none pending, wait (woken at
                                once, no polling) for a message that is not deferred, then
                                print all;
                                "WAITING:ID" on stderr once it waits;
                                --setup registers ID first (the poll process owns it);
                                without it an unknown ID is "NO_PERCH:ID", exit 1
  reply TARGET [MY_ID]          when MY_ID holds messages from TARGET: send standard input to
                                TARGET from MY_ID, remove those messages, "REPLIED:TARGET";
                                otherwise "NO_MESSAGES:TARGET", exit 1, nothing sent
  session-resume                stdout: one line per perch whose state is not "working"
  cleanup-session               remove perches whose process has ended ("CLEANED:ID"); with
                                VORL_SESSION_ID set, only perches of that session
  reboot [ID]                   register the perch again for the calling process, keeping its
                                inbox (and its session when VORL_SESSION_ID is unset); "READY:ID"
  live signoff [ID] [true|false]
                                mark the perch "signed-off" (true, the default) or back to
                                "listener" (false); "true"/"false" alone is always the flag
  live commune [ID]             send standard input from ID to every other perch of ID's
                                session; "SENT:OTHER" for each
  live psyche-download [ID]     stdout: the perch's record, then its pending messages as poll
                                prints them, without removing them
  help, --help, -h              this text

Printed messages (poll, psyche-download): the line "__REPLY_TO__:FROM", then the body byte for
byte, then a line feed if the body does not already end with one.

Identity: a command given no id of its own (deliver and send without FROM, reply without MY_ID,
reboot, live ...) uses the one perch whose record has session_id = $VORL_SESSION_ID. When the
variable is unset or empty, or not exactly one perch matches, it fails with exit 1 and
"Could not determine your perch", naming the explicit form (e.g. "vorl send TARGET FROM").

Ids (perch and sender): 1-64 characters of A-Z a-z 0-9 . _ -, not starting with "."; anything
else: "invalid perch id: ...", exit 2, nothing read or written.

Environment:
  QEL_HOME          data home; default $HOME/.qel (Windows: else %USERPROFILE%\.qel);
                    none set: exit 2
  VORL_SESSION_ID   session recorded by setup/poll --setup and used to resolve the caller

Files: DATA_HOME/vorlery/ID/ (0700; Windows: for the user alone) holds info.json (0600, one
  compact line:
  {"vorl_id":ID,"pid":N,"mode":"listen","started":"YYYY-MM-DDTHH:MM:SSZ","session_id":S,
  "state":"listener"}), an empty "ready" file and inbox/, one file per pending message
  (name: clock-pid-counter.msg or .deferred; content: sender line, then the body).
  An unreadable info.json or message (a link, a FIFO or anything not a regular file, an
  info.json over 1 MiB, a message without a sender line) is reported on stderr and skipped,
  never removed. Links inside the data home are never followed.

Delivery is at least once: a message a poll claimed is deleted only after it was printed; a
claim whose process has ended is put back by the next command that reads the inbox, so after a
crash a message may be printed twice but is never lost.

Exit codes: 0 done; 1 no such perch, no messages to reply to, caller not determined, or a
system error ("cannot VERB PATH: REASON", e.g. a registry folder that may not be read); 2 usage error, invalid id or no data home; 3 poll --timeout ran out;
4 the perch was stopped while poll waited.
)";
}

}  // namespace vorl
