/*
 * Commands a perch runs on itself: register its record afresh, switch between listening and signed
 * off, message the other perches of its session, and print its record with its pending messages.
 * Each settles the perch's id through own_perch_id and passes it to require_perch before it works
 * on records or inboxes. Results go out as notes, apart from the record and messages that the last
 * command prints.
 */
#include "vorl/body_spool.h"
#include "vorl/commands.h"
#include "vorl/console.h"
#include "vorl/identity.h"
#include "vorl/inbox.h"
#include "vorl/perch_lookup.h"
#include "vorl/process_stamp.h"

namespace vorl {

ExitCode run_reboot(const Registry& registry, const Invocation& invocation) {
    const std::string id = own_perch_id(registry, invocation, 0, "vorl reboot ID");
    require_perch(registry, id);
    // The record names the parent process because this one ends as soon as the command returns.
    PerchRecord record = new_listener_record(id, parent_process_id());
    // Without a session of its own the caller keeps the perch in the session it had.
    std::string problem;
    // If the old record cannot be read, the session stays empty and the perch is registered
    // without one.
    if (const auto old = registry.read_record(id, problem); old && record.session_id.empty()) {
        record.session_id = old->session_id;
    }
    registry.register_perch(record);
    note("READY:" + id);
    return ExitCode::ok;
}

ExitCode run_live_signoff(const Registry& registry, const Invocation& invocation) {
    const std::string id =
        own_perch_id(registry, invocation, 0, "vorl live signoff ID [true|false]");
    require_perch(registry, id);
    PerchRecord record = require_record(registry, id);
    // Only the state changes; the other fields are written back as they were read.
    record.state = invocation.signed_off ? "signed-off" : "listener";
    registry.write_record(record);
    note((invocation.signed_off ? "SIGNED_OFF:" : "SIGNED_ON:") + id);
    return ExitCode::ok;
}

ExitCode run_live_commune(const Registry& registry, const Invocation& invocation) {
    const BodySpool body = BodySpool::from_stdin();
    const std::string id = own_perch_id(registry, invocation, 0, "vorl live commune ID");
    require_perch(registry, id);
    const PerchRecord own = require_record(registry, id);
    int reached = 0;
    // A perch without a session shares it with nobody.
    if (!own.session_id.empty()) {
        LoadedRecords loaded = registry.load_records();
        report_skipped_perches(loaded.problems);
        for (const PerchRecord& other : loaded.records) {
            if (other.vorl_id == id || other.session_id != own.session_id) continue;
            // False means that the perch went away after its record was loaded, so it is not
            // counted. Another failure throws and ends the loop, but messages already stored stay
            // delivered.
            if (Inbox(registry.perch_dir(other.vorl_id)).store(id, body, false)) {
                note("SENT:" + other.vorl_id);
                ++reached;
            }
        }
    }
    note("COMMUNED:" + id + " reached " + std::to_string(reached) + " perches");
    return ExitCode::ok;
}

ExitCode run_live_psyche_download(const Registry& registry, const Invocation& invocation) {
    const std::string id = own_perch_id(registry, invocation, 0, "vorl live psyche-download ID");
    require_perch(registry, id);
    print(to_json(require_record(registry, id)) + "\n");
    const Inbox inbox(registry.perch_dir(id));
    for (const std::string& name : inbox.pending_names()) {
        std::string problem;
        // peek claims nothing, so the messages stay pending. One that vanished after the listing
        // gives neither a message nor a problem and is passed over.
        if (const auto message = inbox.peek(name, problem)) message->print_for_poll();
        if (!problem.empty()) note("vorl: unreadable message: " + problem);
    }
    return ExitCode::ok;
}

}  // namespace vorl
